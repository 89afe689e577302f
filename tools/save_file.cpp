/*
 * Carries one save at a time through a PlatformReplace. Opening drops any unfinished save first,
 * so an object can be reused. Writes go to the pending stream, and a short one latches failed_
 * until the next open. Only commit puts the result at the path.
 */
#include "tools/save_file.h"

#include <cstdio>
#include <cstring>

namespace sample {

bool SaveFile::open(const std::string &path, std::string *error) {
  platform_replace_abandon(&file_);
  path_ = path;
  failed_ = false;
  const int err = platform_replace_begin(&file_, path.c_str());
  if (err != 0) *error = path + ": cannot create: " + std::strerror(err);
  return err == 0;
}

bool SaveFile::write(const void *data, std::size_t size) {
  if (failed_ || file_.stream == nullptr) return false;
  if (std::fwrite(data, 1, size, file_.stream) != size) failed_ = true;
  return !failed_;
}

bool SaveFile::commit(std::string *error) {
  if (file_.stream == nullptr) {
    *error = path_ + ": not open";
    return false;
  }
  // A failed write has set the stream's error, which the commit reports with its errno.
  const int err = platform_replace_commit(&file_);
  if (err != 0) *error = path_ + ": cannot write: " + std::strerror(err);
  return err == 0;
}

}  // namespace sample
