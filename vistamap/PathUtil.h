/*
 * PathUtil.h - paths as both preview builders use them.
 *
 * Every rule about a trailing backslash applies to the platform's separator (PLATFORM_SEP).
 */
#ifndef VISTAMAP_PATHUTIL_H
#define VISTAMAP_PATHUTIL_H

#include <string>

// The path without one trailing separator; an empty path stays empty.
std::string StripTrailingBackslash(const std::string &path);

// Everything up to and including the last separator; empty when there is none.
std::string ExtractFolderPart(const std::string &path);

// The folder of the running executable, with its trailing separator.
std::string ExecutableFolder();

bool DirectoryExists(const std::string &path);
bool FileExists(const std::string &path);

#endif
