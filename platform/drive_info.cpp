// The mount table answers all three questions: /proc/self/mountinfo names, per mount point,
// the file-system type and the device it came from; libblkid reads the device's label.
#include "platform/drive_info.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef PLATFORM_HAVE_BLKID
#include <blkid/blkid.h>
#endif

namespace {

struct MountEntry {
  std::string mount_point;
  std::string fs_type;
  std::string device;
  unsigned dev_major = 0;
};

// Mount points and devices escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(const std::string &field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Three octal digits make one byte: \040 is 0 * 64 + 4 * 8 + 0 = 32, a blank. The first digit
    // ends at 3 because \377 is 255, the largest byte. A backslash too near the end is copied as
    // it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<MountEntry> read_mounts() {
  std::vector<MountEntry> mounts;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devno, root, point, word;
    if (!(fields >> id >> parent >> devno >> root >> point)) continue;
    // The optional fields vary in number and end at a lone "-"; type and device follow it. Without
    // one the stream runs dry and the next read drops the line.
    while (fields >> word && word != "-") {
    }
    MountEntry e;
    if (!(fields >> e.fs_type >> e.device)) continue;
    e.mount_point = unescape(point);
    e.device = unescape(e.device);
    e.dev_major = static_cast<unsigned>(strtoul(devno.c_str(), nullptr, 10));
    mounts.push_back(e);
  }
  return mounts;
}

// A lone "/" is kept, so the root still equals its own mount point.
std::string without_trailing_sep(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The entry mounted last at root wins: it hides the ones below it.
const MountEntry *find_mount(const std::vector<MountEntry> &mounts, const char *root) {
  if (root == nullptr) return nullptr;
  std::string want = without_trailing_sep(root);
  // Points into mounts, so the caller must keep that vector alive and unchanged while it uses the
  // result.
  const MountEntry *found = nullptr;
  for (const MountEntry &e : mounts)
    if (e.mount_point == want) found = &e;
  return found;
}

// The byte after the prefix has to be a separator, or /media/cd would claim /media/cdrom. The root
// is handled first because its own slash is that separator.
bool is_prefix_dir(const std::string &dir, const std::string &path) {
  if (dir == "/") return true;
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

// The block device is an optical drive: SCSI CD-ROM major 11, or the kernel says so.
bool is_optical_device(const MountEntry &e) {
  struct stat st;
  if (stat(e.device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  if (major(st.st_rdev) == 11) return true;
  std::ostringstream type_path;
  type_path << "/sys/dev/block/" << major(st.st_rdev) << ":" << minor(st.st_rdev) << "/device/type";
  std::ifstream type(type_path.str());
  // A type file that is missing or holds no number fails the read and counts as not optical.
  int scsi_type = -1;
  return (type >> scsi_type) && scsi_type == 5;  // TYPE_ROM
}

int system_mount_root(const char *path, char *root, size_t size) {
  if (path == nullptr || root == nullptr || size == 0) return -1;
  // A folder that does not exist (yet) lives on the volume of its nearest existing ancestor.
  std::string probe = path[0] != '\0' ? path : ".";
  char resolved[PATH_MAX];
  // Each pass drops the last component: for /media/cdrom/new/x with only /media/cdrom present it
  // tries /media/cdrom/new, then /media/cdrom. A bare relative name falls back to "." and an
  // absolute one to "/"; when these fail too the search ends, so the loop cannot run forever.
  while (realpath(probe.c_str(), resolved) == nullptr) {
    std::string s = without_trailing_sep(probe);
    size_t cut = s.find_last_of('/');
    if (cut == std::string::npos) {
      if (s == ".") return -1;
      probe = ".";
    } else if (cut == 0) {
      if (s == "/") return -1;
      probe = "/";
    } else {
      probe = s.substr(0, cut);
    }
  }
  std::string full = resolved;
  // The longest mount point that holds the path wins: for /media/cdrom/DATA, /media/cdrom (12
  // bytes) beats / (1). Equal lengths mean the same mount point, where >= lets the later, covering
  // mount win.
  const MountEntry *best = nullptr;
  std::vector<MountEntry> mounts = read_mounts();
  for (const MountEntry &e : mounts)
    if (is_prefix_dir(e.mount_point, full) &&
        (best == nullptr || e.mount_point.size() >= best->mount_point.size()))
      best = &e;
  // In a chroot no mount entry need hold the path: the process's own root is then its volume.
  std::string answer = best == nullptr || best->mount_point == "/" ? "/" : best->mount_point + "/";
  int n = snprintf(root, size, "%s", answer.c_str());
  // snprintf gives the length it needed, so n equal to size already means a cut: /media/cdrom/ is
  // 13 bytes and needs a size of 14.
  return n >= 0 && static_cast<size_t>(n) < size ? 0 : -1;
}

int kind_of(const MountEntry *e) {
  if (e == nullptr) return PLATFORM_DRIVE_NO_ROOT_DIR;
  const std::string &t = e->fs_type;
  if (t == "iso9660" || t == "udf" || is_optical_device(*e)) return PLATFORM_DRIVE_CDROM;
  if (t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "9p" || t == "fuse.sshfs")
    return PLATFORM_DRIVE_REMOTE;
  if (t == "tmpfs" || t == "ramfs") return PLATFORM_DRIVE_RAMDISK;
  // What was not recognised above ends here, pseudo file systems such as proc included.
  return PLATFORM_DRIVE_FIXED;
}

int system_drive_type(const char *root) {
  std::vector<MountEntry> mounts = read_mounts();
  return kind_of(find_mount(mounts, root));
}

// The caller must have emptied label: when there is no device or no label found, it is left
// untouched and the result is still 0.
int label_of(const MountEntry *e, char *label, size_t size) {
  if (e == nullptr) return -1;
  struct stat st;
  if (stat(e->device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return 0;  // no device: no label
#ifdef PLATFORM_HAVE_BLKID
  blkid_probe probe = blkid_new_probe_from_filename(e->device.c_str());
  if (probe == nullptr) return -1;
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL);
  int result = 0;
  const char *value = nullptr;
  if (blkid_do_safeprobe(probe) == 0 &&
      blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0 && value != nullptr) {
    // value belongs to the probe, so it is copied before the probe is freed.
    snprintf(label, size, "%s", value);  // cut to size, as the original query does
  }
  blkid_free_probe(probe);
  return result;
#else
  return -1;
#endif
}

int system_volume_label(const char *root, char *label, size_t size) {
  if (label == nullptr || size == 0) return -1;
  label[0] = '\0';
  std::vector<MountEntry> mounts = read_mounts();
  return label_of(find_mount(mounts, root), label, size);
}

int system_list_volumes(platform_volume *volumes, int max) {
  std::vector<MountEntry> mounts = read_mounts();
  // An unreadable table shows up as an empty list, since read_mounts reports no error of its own.
  if (mounts.empty()) return -1;
  int n = 0;
  for (size_t i = 0; i < mounts.size() && n < max; ++i) {
    const MountEntry &e = mounts[i];
    // find_mount gives the last entry at this mount point, so comparing addresses keeps one entry
    // for each point.
    if (find_mount(mounts, e.mount_point.c_str()) != &e) continue;  // hidden by a later mount
    platform_volume &v = volumes[n];
    std::string point = e.mount_point == "/" ? "/" : e.mount_point + "/";
    int written = snprintf(v.mount_point, sizeof v.mount_point, "%s", point.c_str());
    // n has not moved yet, so the next mount reuses this slot.
    if (written < 0 || static_cast<size_t>(written) >= sizeof v.mount_point) continue;
    v.drive_type = kind_of(&e);
    v.label[0] = '\0';
    // Only a disc's label is asked for: probing every device of the system costs time.
    if (v.drive_type == PLATFORM_DRIVE_CDROM && label_of(&e, v.label, sizeof v.label) != 0)
      v.label[0] = '\0';
    ++n;
  }
  return n;
}

}  // namespace

extern "C" const platform_drive_info_source *platform_system_drive_info(void) {
  // Static, so the pointer stays good for the whole run. It bypasses g_source, so an installed
  // answerer can call it without coming back to itself.
  static const platform_drive_info_source system = {system_mount_root, system_drive_type,
                                                    system_volume_label, system_list_volumes};
  return &system;
}
