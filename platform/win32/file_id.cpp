// A folder's identity: the volume serial number and the file index, from the handle.
#include "platform/file_id.h"

#include <stdlib.h>
#include <windows.h>

#include "platform/win32/utf16.h"

extern "C" int platform_file_identity(const char *path, unsigned long long *volume,
                                      unsigned long long *index) {
  wchar_t *wide = platform_utf16_from_utf8(path);
  if (wide == nullptr) return -1;
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  free(wide);
  if (h == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return -1;
  *volume = info.dwVolumeSerialNumber;
  *index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}
