/*
 * resources.h - the program's string resources, looked up by number.
 *
 * A program registers its string table once at start (SetStringTable) and reads the texts
 * with LoadStr(id). An id the table lacks raises EResNotFound: a missing text is a build
 * fault, not something to show as an empty box.
 */
#ifndef FORMS_RESOURCES_H
#define FORMS_RESOURCES_H

#include <map>
#include <string>

namespace forms {

void SetStringTable(const std::map<int, std::string> &table);
std::string LoadStr(int id);

}  // namespace forms

#endif
