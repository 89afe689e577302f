// Drives on GetVolumePathNameW, GetDriveTypeW, GetVolumeInformationW and
// GetLogicalDriveStringsW; the drive kinds are the system's own numbers.
#include "platform/drive_info.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "platform/win32/utf16.h"

namespace {

// ROOT as UTF-16 with its trailing separator, which the volume calls need.
wchar_t *root_with_separator(const char *root) {
  size_t n = strlen(root);
  char *text = static_cast<char *>(malloc(n + 2));
  if (text == nullptr) return nullptr;
  memcpy(text, root, n + 1);
  if (n == 0 || (text[n - 1] != '\\' && text[n - 1] != '/')) {
    text[n] = '\\';
    text[n + 1] = '\0';
  }
  wchar_t *wide = platform_utf16_from_utf8(text);
  free(text);
  return wide;
}

int system_mount_root(const char *path, char *root, size_t size) {
  wchar_t *wide = platform_utf16_from_utf8(path);
  if (wide == nullptr) return -1;
  wchar_t volume[MAX_PATH + 1];
  BOOL ok = GetVolumePathNameW(wide, volume, MAX_PATH + 1);
  free(wide);
  if (!ok) return -1;
  return platform_utf8_from_utf16(volume, root, size);
}

// Only a volume's root has a drive kind; every other folder is "no root" (some implementations
// of GetDriveTypeW answer for the drive that holds any folder).
int system_drive_type(const char *root) {
  wchar_t *wide = root_with_separator(root);
  if (wide == nullptr) return PLATFORM_DRIVE_UNKNOWN;
  wchar_t volume[MAX_PATH + 1];
  UINT type = DRIVE_NO_ROOT_DIR;
  if (GetVolumePathNameW(wide, volume, MAX_PATH + 1) && lstrcmpiW(volume, wide) == 0) {
    type = GetDriveTypeW(wide);
  } else {
    // Forward slashes: compare the folder as Windows spells it.
    for (wchar_t *p = wide; *p != L'\0'; p++)
      if (*p == L'/') *p = L'\\';
    if (GetVolumePathNameW(wide, volume, MAX_PATH + 1) && lstrcmpiW(volume, wide) == 0)
      type = GetDriveTypeW(wide);
  }
  free(wide);
  return static_cast<int>(type);
}

int system_volume_label(const char *root, char *label, size_t size) {
  if (size == 0) return -1;
  wchar_t *wide = root_with_separator(root);
  if (wide == nullptr) return -1;
  wchar_t name[MAX_PATH + 1] = L"";
  BOOL ok = GetVolumeInformationW(wide, name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
  free(wide);
  if (!ok) return -1;
  char whole[4 * (MAX_PATH + 1)];
  if (platform_utf8_from_utf16(name, whole, sizeof whole) != 0) return -1;
  // Cut to the caller's size, never inside a character.
  size_t n = strlen(whole);
  if (n >= size) {
    n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(whole[n]) & 0xc0) == 0x80) n--;
  }
  memcpy(label, whole, n);
  label[n] = '\0';
  return 0;
}

int system_list_volumes(platform_volume *volumes, int max) {
  wchar_t roots[27 * 4 + 1];
  DWORD n = GetLogicalDriveStringsW(27 * 4, roots);
  if (n == 0 || n > 27 * 4) return -1;
  int count = 0;
  for (const wchar_t *r = roots; *r != L'\0' && count < max; r += wcslen(r) + 1) {
    platform_volume &v = volumes[count];
    if (platform_utf8_from_utf16(r, v.mount_point, sizeof v.mount_point) != 0) continue;
    v.drive_type = system_drive_type(v.mount_point);
    if (system_volume_label(v.mount_point, v.label, sizeof v.label) != 0) v.label[0] = '\0';
    count++;
  }
  return count;
}

}  // namespace

extern "C" const platform_drive_info_source *platform_system_drive_info(void) {
  static const platform_drive_info_source system = {system_mount_root, system_drive_type,
                                                    system_volume_label, system_list_volumes};
  return &system;
}
