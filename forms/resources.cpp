/*
 * Keeps one string table for the whole process, which SetStringTable replaces entirely and LoadStr
 * copies from.
 */
#include "forms/resources.h"

#include "forms/exceptions.h"

namespace forms {

namespace {
std::map<int, std::string> &table() {
  // Built on first use, so it exists even for calls made during static initialisation.
  static std::map<int, std::string> strings;
  return strings;
}
}  // namespace

void SetStringTable(const std::map<int, std::string> &strings) {
  table() = strings;
}

std::string LoadStr(int id) {
  auto it = table().find(id);
  if (it == table().end())
    throw EResNotFound("String resource " + std::to_string(id) + " not found");
  return it->second;
}

}  // namespace forms
