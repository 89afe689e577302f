// The drive queries every program makes: answered by the stand-in a test or a batch driver
// set, else by the system's own answers (platform_system_drive_info, one file a platform).
#include "platform/drive_info.h"

namespace {

platform_drive_info_source g_source = {nullptr, nullptr, nullptr, nullptr};

}  // namespace

extern "C" void platform_set_drive_info_source(const platform_drive_info_source *source) {
  if (source == nullptr) {
    g_source = platform_drive_info_source{nullptr, nullptr, nullptr, nullptr};
  } else {
    g_source = *source;
  }
}

extern "C" int platform_mount_root(const char *path, char *root, size_t size) {
  if (g_source.mount_root != nullptr) return g_source.mount_root(path, root, size);
  return platform_system_drive_info()->mount_root(path, root, size);
}

extern "C" int platform_get_drive_type(const char *root) {
  if (g_source.drive_type != nullptr) return g_source.drive_type(root);
  return platform_system_drive_info()->drive_type(root);
}

extern "C" int platform_list_volumes(platform_volume *volumes, int max) {
  if (volumes == nullptr || max <= 0) return 0;
  if (g_source.list_volumes != nullptr) return g_source.list_volumes(volumes, max);
  return platform_system_drive_info()->list_volumes(volumes, max);
}

extern "C" int platform_get_volume_label(const char *root, char *label, size_t size) {
  if (g_source.volume_label != nullptr) return g_source.volume_label(root, label, size);
  return platform_system_drive_info()->volume_label(root, label, size);
}
