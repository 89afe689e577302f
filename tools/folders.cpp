/*
 * Creates a folder path and judges success by whether a directory stands there afterwards, so an
 * existing folder passes too.
 */
#include "tools/folders.h"

#include <filesystem>
#include <system_error>

namespace sample {

bool make_folders(const std::string &path, std::string *error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (std::filesystem::is_directory(path, ec)) return true;
  *error = path + ": cannot create folder" + (ec ? ": " + ec.message() : std::string());
  return false;
}

}  // namespace sample
