#include "platform/win32/posix_io.h"

#include <dlfcn.h>
#include <errno.h>
#include <iconv.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <windows.h>

#include "platform/win32/utf16.h"

extern "C" ssize_t pread(int fd, void *buf, size_t count, off_t offset) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || offset < 0) {
    errno = EBADF;
    return -1;
  }
  // One ReadFile at the offset the overlapped record carries; at most 1 GiB a call.
  DWORD want = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD got = 0;
  if (!ReadFile(h, buf, want, &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = platform_errno_from_last_error();
    return -1;
  }
  return static_cast<ssize_t>(got);
}

extern "C" int platform_win32_stat(const char *path, struct _stat64 *st) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  size_t n = strlen(path);
  // Separators after the name go; a root ("/", "C:/") keeps its own.
  size_t keep = n;
  while (keep > 1 && (path[keep - 1] == '/' || path[keep - 1] == '\\') &&
         !(keep == 3 && path[1] == ':'))
    keep--;
  if (keep == n) return (_stat64)(path, st);
  char *name = static_cast<char *>(malloc(keep + 1));
  if (name == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  memcpy(name, path, keep);
  name[keep] = '\0';
  int rc = (_stat64)(name, st);
  const int err = errno;
  free(name);
  errno = err;
  return rc;
}

extern "C" void *mmap(void *, size_t length, int, int flags, int, off_t) {
  if ((flags & MAP_ANONYMOUS) == 0 || length == 0) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  void *p = VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return p;
}

extern "C" int munmap(void *addr, size_t) {
  return VirtualFree(addr, 0, MEM_RELEASE) ? 0 : -1;
}

/* ---- Modules ------------------------------------------------------------------------------- */

namespace {
thread_local char g_dl_error[512];
thread_local bool g_dl_failed = false;

void set_dl_error(const char *what) {
  DWORD code = GetLastError();
  wchar_t text[256] = L"";
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, 256, nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' '))
    text[--n] = L'\0';
  char reason[400];
  if (n == 0 || platform_utf8_from_utf16(text, reason, sizeof reason) != 0)
    snprintf(reason, sizeof reason, "Windows error %lu", static_cast<unsigned long>(code));
  snprintf(g_dl_error, sizeof g_dl_error, "%s: %s", what, reason);
  g_dl_failed = true;
}
}  // namespace

extern "C" void *dlopen(const char *file, int) {
  wchar_t *wide = platform_utf16_from_utf8(file);
  if (wide == nullptr) {
    snprintf(g_dl_error, sizeof g_dl_error, "%s: not a UTF-8 name", file ? file : "(null)");
    g_dl_failed = true;
    return nullptr;
  }
  // Dependencies (platform.dll) are looked for beside the module first.
  HMODULE m = LoadLibraryExW(wide, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  free(wide);
  if (m == nullptr) set_dl_error(file);
  return reinterpret_cast<void *>(m);
}

extern "C" void *dlsym(void *handle, const char *name) {
  FARPROC p = GetProcAddress(static_cast<HMODULE>(handle), name);
  if (p == nullptr) set_dl_error(name);
  return reinterpret_cast<void *>(p);
}

extern "C" int dlclose(void *handle) {
  return FreeLibrary(static_cast<HMODULE>(handle)) ? 0 : -1;
}

extern "C" const char *dlerror(void) {
  if (!g_dl_failed) return nullptr;
  g_dl_failed = false;
  return g_dl_error;
}

/* ---- Shift JIS to UTF-8 -------------------------------------------------------------------- */

namespace {
int g_cp932_to_utf8;  // the one conversion's handle: its address
}

extern "C" iconv_t iconv_open(const char *to, const char *from) {
  if (to != nullptr && from != nullptr && strcmp(to, "UTF-8") == 0 && strcmp(from, "CP932") == 0)
    return &g_cp932_to_utf8;
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

extern "C" size_t iconv(iconv_t cd, char **in, size_t *in_left, char **out, size_t *out_left) {
  if (cd != &g_cp932_to_utf8 || in == nullptr || *in == nullptr) return 0;
  if (*in_left == 0) return 0;
  if (*in_left > 0x7fffffff || *out_left > 0x7fffffff) {
    errno = E2BIG;
    return static_cast<size_t>(-1);
  }
  const int n_in = static_cast<int>(*in_left);
  int wide_n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, *in, n_in, nullptr, 0);
  if (wide_n <= 0) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  wchar_t *wide = static_cast<wchar_t *>(malloc(sizeof(wchar_t) * static_cast<size_t>(wide_n)));
  if (wide == nullptr) {
    errno = ENOMEM;
    return static_cast<size_t>(-1);
  }
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, *in, n_in, wide, wide_n);
  int n_out = WideCharToMultiByte(CP_UTF8, 0, wide, wide_n, nullptr, 0, nullptr, nullptr);
  if (n_out <= 0 || static_cast<size_t>(n_out) > *out_left) {
    free(wide);
    errno = E2BIG;
    return static_cast<size_t>(-1);
  }
  WideCharToMultiByte(CP_UTF8, 0, wide, wide_n, *out, n_out, nullptr, nullptr);
  free(wide);
  *in += *in_left;
  *in_left = 0;
  *out += n_out;
  *out_left -= static_cast<size_t>(n_out);
  return 0;
}

extern "C" int iconv_close(iconv_t) {
  return 0;
}

/* ---- Positioned writes --------------------------------------------------------------------- */

extern "C" ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || offset < 0) {
    errno = EBADF;
    return -1;
  }
  DWORD want = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD put = 0;
  if (!WriteFile(h, buf, want, &put, &at)) {
    errno = platform_errno_from_last_error();
    return -1;
  }
  return static_cast<ssize_t>(put);
}
