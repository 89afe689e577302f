// Windows has no file-size limit a process can set on itself: the tests that need one are left
// out of the Windows run (tests/win32/windows_tests.cmake); the object does nothing here.
#include <io.h>
#include <windows.h>

#include "tests/support/limits.h"

namespace test_support {

FileSizeLimit::FileSizeLimit(rlim_t) : saved_{}, old_handler_(nullptr) {}
FileSizeLimit::~FileSizeLimit() = default;

// The C runtime's descriptors that are open now.
int open_descriptors() {
  int open = 0;
  for (int fd = 0; fd < 2048; fd++) {
    if (_get_osfhandle(fd) != -1) open++;
  }
  return open;
}

}  // namespace test_support
