// Process limits a test plays with: a disc that fills up, and the count of open files.
#ifndef TESTS_SUPPORT_LIMITS_H
#define TESTS_SUPPORT_LIMITS_H

#include <sys/resource.h>

namespace test_support {

// While the object lives, file writes beyond `bytes` fail with EFBIG, as on a full disc,
// instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

 private:
  struct rlimit saved_;
  void (*old_handler_)(int);
};

// The descriptors the process has open now (the count, not which).
int open_descriptors();

}  // namespace test_support

#endif
