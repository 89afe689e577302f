// TempDir on Windows: a fresh folder under GetTempPathW, named in UTF-8 with '/' separators,
// removed whole at the end (read-only attributes a test set are cleared first).
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/win32/utf16.h"
#include "tests/support/temp_dir.h"

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string &prefix) {
  static std::atomic<unsigned> serial{0};
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) return;
  char utf8[4 * (MAX_PATH + 1)];
  if (platform_utf8_from_utf16(base, utf8, sizeof utf8) != 0) return;
  std::string folder = utf8;
  for (char &c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  for (int attempt = 0; attempt < 100; attempt++) {
    char name[64];
    std::snprintf(name, sizeof name, "-%lu-%u", static_cast<unsigned long>(GetCurrentProcessId()),
                  serial.fetch_add(1));
    std::string path = folder + "/" + prefix + name;
    wchar_t *wide = platform_utf16_from_utf8(path.c_str());
    if (wide == nullptr) return;
    BOOL made = CreateDirectoryW(wide, nullptr);
    free(wide);
    if (made) {
      path_ = path;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

TempDir::~TempDir() {
  if (path_.empty() || keep_) return;
  std::error_code ec;
  const fs::path root = fs::u8path(path_);
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(root, ec);
}

}  // namespace test_support
