/*
 * Lowers the process's file size limit for the life of an object, and counts open descriptors
 * through /proc.
 */
#include "tests/support/limits.h"

#include <dirent.h>
#include <signal.h>

namespace test_support {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  // With SIGXFSZ ignored, an oversized write fails with EFBIG instead of killing the process.
  old_handler_ = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved_;
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  signal(SIGXFSZ, old_handler_);
}

int open_descriptors() {
  int n = 0;
  DIR *dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) n++;
  closedir(dir);
  // The count includes ".", ".." and the descriptor of this listing, so compare two counts rather
  // than reading one.
  return n;
}

}  // namespace test_support
