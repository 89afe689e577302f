// Opening a data file on CreateFileW: only a file on disk holds data; a pipe or a device
// (which could keep a read waiting for ever) and a folder are refused.
#include "platform/file_open.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include "platform/win32/utf16.h"

extern "C" int platform_open_regular(const char *path) {
  wchar_t *wide = platform_utf16_from_utf8(path);
  if (wide == nullptr) return -1;
  // Backup semantics, so that a folder opens and is refused as one rather than as "denied".
  HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  free(wide);
  if (h == INVALID_HANDLE_VALUE) {
    errno = platform_errno_from_last_error();
    return -1;
  }
  int err = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    err = ENXIO;
  } else if (!GetFileInformationByHandle(h, &info)) {
    err = platform_errno_from_last_error();
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    err = EISDIR;
  }
  if (err != 0) {
    CloseHandle(h);
    errno = err;
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

extern "C" FILE *platform_fopen_regular(const char *path) {
  int fd = platform_open_regular(path);
  if (fd < 0) return nullptr;
  FILE *stream = _fdopen(fd, "rb");
  if (stream == nullptr) {
    int err = errno;
    _close(fd);
    errno = err;
  }
  return stream;
}
