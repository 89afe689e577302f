#include "platform/win32/utf16.h"

#include <errno.h>
#include <stdlib.h>
#include <windows.h>

extern "C" wchar_t *platform_utf16_from_utf8(const char *text) {
  if (text == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  // MB_ERR_INVALID_CHARS: a name that is not UTF-8 is refused rather than guessed at.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (n <= 0) {
    errno = EILSEQ;
    return nullptr;
  }
  auto *wide = static_cast<wchar_t *>(malloc(sizeof(wchar_t) * static_cast<size_t>(n)));
  if (wide == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, n);
  return wide;
}

extern "C" int platform_utf8_from_utf16(const wchar_t *text, char *out, size_t size) {
  if (size == 0 || size > 0x7fffffff) return -1;
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0 || static_cast<size_t>(n) > size) return -1;
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out, n, nullptr, nullptr);
  return 0;
}

extern "C" int platform_errno_from_last_error(void) {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_NO_UNICODE_TRANSLATION:
      return EILSEQ;
    default:
      return EIO;
  }
}
