// Wildcard directory listing on FindFirstFileW/FindNextFileW: the system matches the pattern,
// as the readers' patterns ("*.*", "DEM*.*") were written for. "*.*" lists "." and ".." in
// every folder but a drive's root, where Windows lists neither.
#include "platform/dir_list.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "platform/win32/utf16.h"

struct platform_find {
  HANDLE handle;
};

namespace {

// The found entry as the caller sees it; false when its UTF-8 name cannot be handed on whole.
bool take(const WIN32_FIND_DATAW &data, platform_dir_entry *entry) {
  if (platform_utf8_from_utf16(data.cFileName, entry->name, PLATFORM_NAME_MAX) != 0) return false;
  entry->is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
  return true;
}

bool next_match(platform_find &find, platform_dir_entry *entry) {
  WIN32_FIND_DATAW data;
  while (FindNextFileW(find.handle, &data)) {
    if (take(data, entry)) return true;
  }
  return false;
}

}  // namespace

extern "C" platform_find *platform_find_first(const char *pattern, platform_dir_entry *entry) {
  if (pattern == nullptr || entry == nullptr) return nullptr;
  wchar_t *wide = platform_utf16_from_utf8(pattern);
  if (wide == nullptr) return nullptr;
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileW(wide, &data);
  free(wide);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto *find = static_cast<platform_find *>(calloc(1, sizeof(platform_find)));
  if (find == nullptr) {
    FindClose(handle);
    return nullptr;
  }
  find->handle = handle;
  if (!take(data, entry) && !next_match(*find, entry)) {
    platform_find_close(find);
    return nullptr;
  }
  return find;
}

extern "C" int platform_find_next(platform_find *find, platform_dir_entry *entry) {
  if (find == nullptr || entry == nullptr) return 1;
  return next_match(*find, entry) ? 0 : 1;
}

extern "C" void platform_find_close(platform_find *find) {
  if (find == nullptr) return;
  FindClose(find->handle);
  free(find);
}
