/*
 * Streams bytes into a temporary file and renames it over the target in commit(). A failed write()
 * is remembered, so a caller may check commit() alone. A folder helper that reports errors through
 * the same kind of string stands beside the class.
 */
#include "tools/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sample {

AtomicFile::~AtomicFile() {
  if (file_) {
    std::fclose(file_);
    std::remove(temp_path_.c_str());
  }
}

bool AtomicFile::open(const std::string &path, std::string *error) {
  path_ = path;
  // The process id keeps two processes that write the same target from sharing a temporary file.
  temp_path_ = path + ".part" + std::to_string(static_cast<long>(getpid()));
  file_ = std::fopen(temp_path_.c_str(), "wb");
  if (!file_) {
    *error = temp_path_ + ": cannot create: " + std::strerror(errno);
    return false;
  }
  failed_ = false;
  return true;
}

bool AtomicFile::write(const void *data, std::size_t size) {
  if (failed_ || !file_) return false;
  if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool AtomicFile::commit(std::string *error) {
  if (!file_) {
    *error = path_ + ": not open";
    return false;
  }
  bool ok = !failed_ && std::fflush(file_) == 0;
  // Saved at once, because fclose() and remove() may change errno.
  int saved = errno;
  // fclose() stands first so that the stream is closed even when an earlier write failed.
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (!ok) {
    std::remove(temp_path_.c_str());
    *error = path_ + ": cannot write: " + std::strerror(saved ? saved : EIO);
    return false;
  }
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    saved = errno;
    std::remove(temp_path_.c_str());
    *error = path_ + ": cannot replace: " + std::strerror(saved);
    return false;
  }
  return true;
}

bool make_folders(const std::string &path, std::string *error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (std::filesystem::is_directory(path, ec)) return true;
  *error = path + ": cannot create folder" + (ec ? ": " + ec.message() : std::string());
  return false;
}

}  // namespace sample
