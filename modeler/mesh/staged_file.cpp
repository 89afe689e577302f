/*
 * Stages a save in a hidden sibling of the target and puts it in place with a rename. The calls
 * run open, writes to the stream, commit; discard is the shared way back for a reopened, failed or
 * abandoned save. A non-empty staged_path_ means that a temporary file exists and is this object's
 * to remove.
 */
#include "modeler/mesh/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace modeler {

namespace {

std::string failure(const char *what, const std::string &path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

}  // namespace

StagedFile::~StagedFile() {
  discard();
}

void StagedFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!staged_path_.empty()) ::unlink(staged_path_.c_str());
  staged_path_.clear();
}

bool StagedFile::open(const std::string &path, std::string *error) {
  discard();
  path_ = path;
  // A symbolic link is saved through: the new file replaces the link's target.
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. If realpath fails, as for a
  // dangling link, path_ stays the link's own path and the rename replaces the link.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char *target = ::realpath(path.c_str(), nullptr);
    if (target != nullptr) {
      path_ = target;
      std::free(target);
    }
  }
  const std::string &final_path = path_;
  std::string::size_type slash = final_path.rfind('/');
  // The slash stays with the directory: "maps/terrain.obj" gives "maps/" and "terrain.obj".
  // Staying in that directory matters because rename cannot cross file systems.
  std::string dir = slash == std::string::npos ? std::string() : final_path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
  if (name.empty()) {
    *error = "no file name in " + path;
    return false;
  }
  // A hidden name that no one else uses; created with the ordinary permissions (umask) of a
  // new file, which the rename then carries over to the final name.
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string staged =
        dir + "." + name + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    // O_EXCL makes the test and the creation one step, so an existing file is never opened; a
    // taken name moves on to the next number, "maps/.terrain.obj.part-4120-0" to "-1".
    int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *error = failure("cannot create a file beside", path, errno);
      return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      int err = errno;
      ::close(fd);
      ::unlink(staged.c_str());
      *error = failure("cannot write", path, err);
      return false;
    }
    // Recorded only once the stream exists; the failure paths above remove the file themselves.
    staged_path_ = staged;
    return true;
  }
  *error = "cannot create a file beside " + path + ": too many unfinished saves";
  return false;
}

bool StagedFile::commit(std::string *error) {
  if (stream_ == nullptr) {
    *error = "nothing to save for " + path_;
    return false;
  }
  int err = 0;
  // EIO stands in for a zero errno, since err == 0 would let the rename go ahead.
  if (std::ferror(stream_)) err = errno != 0 ? errno : EIO;
  if (err == 0 && std::fflush(stream_) != 0) err = errno;
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (err == 0 && ::fsync(::fileno(stream_)) != 0) err = errno;
  std::FILE *stream = stream_;
  // Cleared first because fclose ends the stream even when it fails; discard would otherwise close
  // it twice.
  stream_ = nullptr;
  if (std::fclose(stream) != 0 && err == 0) err = errno;
  if (err != 0) {
    *error = failure("cannot write", path_, err);
    discard();
    return false;
  }
  if (::rename(staged_path_.c_str(), path_.c_str()) != 0) {
    *error = failure("cannot save", path_, errno);
    discard();
    return false;
  }
  // The temporary name is gone after the rename, so the destructor must find nothing to unlink.
  staged_path_.clear();
  return true;
}

}  // namespace modeler
