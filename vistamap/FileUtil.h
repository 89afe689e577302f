/*
 * FileUtil.h - path and number helpers both preview builders share, and the folder browser.
 *
 * Every rule about a trailing backslash applies to the platform's separator (PLATFORM_SEP).
 */
#ifndef VISTAMAP_FILEUTIL_H
#define VISTAMAP_FILEUTIL_H

#include <stdint.h>

#include <string>
#include <vector>

#include "forms/dialogs.h"

// The path without one trailing separator; an empty path stays empty.
std::string StripTrailingBackslash(const std::string &path);

// Half away from zero; a result outside the signed 32-bit range raises ERangeError.
int32_t RoundHalfAway(double x);

// The full path of the first file named name (ASCII letters compared without case) in folder
// or below it, depth first in the order the system lists the entries; empty when there is
// none. folder is given without a trailing separator (empty: the root). A folder reached
// twice, through a symbolic link, is walked once, so link cycles end. The walk keeps one
// folder open at a time, at any depth. When stop is given, the walk gives up (empty result)
// as soon as *stop is set, which it checks after every pump of the message loop.
std::string FindFileRecursive(const std::string &name, const std::string &folder,
                              const bool *stop = nullptr);

// The names in folder, "." and ".." left out, in the order the system lists them; empty when
// it cannot be listed.
std::vector<std::string> ListFolder(const std::string &folder);

// ASCII letters in lower case, every other byte as it is.
std::string LowerASCII(const std::string &text);

// Everything up to and including the last separator; empty when there is none.
std::string ExtractFolderPart(const std::string &path);

// The folder of the running executable, with its trailing separator.
std::string ExecutableFolder();

bool DirectoryExists(const std::string &path);
bool FileExists(const std::string &path);

// printf-style formatting into a string, bounded and checked.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The folder browser. GetDrivesFolderPath: the path of the drives folder (My Computer), which
// has no file-system path here, so always empty. BrowseForFolder: true and the chosen folder
// in path, or false and path unchanged. BrowseCallback selects the folder handed over as data
// when the browser is ready and shows the selected folder as its status text.
std::string GetDrivesFolderPath();
bool BrowseForFolder(std::string &path);
int BrowseCallback(forms::TFolderBrowser *window, unsigned message, const std::string &item,
                   const std::string &data);

#endif
