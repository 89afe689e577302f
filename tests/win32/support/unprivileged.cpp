// Windows: the user runs the check as themselves. Where permissions cannot refuse what the
// check needs refused (a file made read-only is still readable), the caller skips.
#include <windows.h>

#include <cstdlib>

#include "platform/win32/utf16.h"
#include "tests/support/unprivileged.h"

namespace test_support {

bool run_unprivileged(const std::function<void()> &check, const std::string &must_be_refused) {
  if (!must_be_refused.empty()) {
    wchar_t *wide = platform_utf16_from_utf8(must_be_refused.c_str());
    if (wide == nullptr) return false;
    HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    free(wide);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return false;
    }
  }
  check();
  return true;
}

}  // namespace test_support
