/*
 * folders.h - making the folders the sample-data tools write into.
 */
#ifndef TOOLS_FOLDERS_H
#define TOOLS_FOLDERS_H

#include <string>

namespace sample {

/* Creates a folder and its parents; true when it exists afterwards. */
bool make_folders(const std::string &path, std::string *error);

}  // namespace sample

#endif
