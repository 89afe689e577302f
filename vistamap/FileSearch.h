/*
 * FileSearch.h - finding a data file below a folder, and listing a folder.
 */
#ifndef VISTAMAP_FILESEARCH_H
#define VISTAMAP_FILESEARCH_H

#include <string>
#include <vector>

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

#endif
