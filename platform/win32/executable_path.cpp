#include "platform/executable_path.h"

#include <string.h>
#include <windows.h>

#include "platform/win32/utf16.h"

extern "C" int platform_executable_path(char *out, size_t size) {
  wchar_t wide[32768];
  DWORD n = GetModuleFileNameW(nullptr, wide, 32768);
  if (n == 0 || n >= 32768) return -1;
  if (platform_utf8_from_utf16(wide, out, size) != 0) return -1;
  for (char *p = out; *p != '\0'; p++)
    if (*p == '\\') *p = '/';
  return static_cast<int>(strlen(out));
}
