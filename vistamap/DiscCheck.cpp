// Which disc is in: the drive that holds the data folder, any mounted disc, or an image of it.
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "formats/gsi_mesh.h"
#include "platform/drive_info.h"
#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MEMUnit.h"
#include "vistamap/ShownText.h"

// A label that cannot be read and a blank one both come back empty, so callers cannot tell them
// apart.
std::string GetVolumeLabel(const std::string &root) {
  char label[257];
  if (platform_get_volume_label(root.c_str(), label, sizeof label) != 0) return std::string();
  return label;
}

// The drive type is tested first, so labels are read only from CD-ROM drives. The label must match
// exactly, including case.
bool IsCDROMWithLabel(const std::string &root, const std::string &label) {
  return platform_get_drive_type(root.c_str()) == PLATFORM_DRIVE_CDROM &&
         GetVolumeLabel(root) == label;
}

std::string DiscRoot(const std::string &data_folder) {
  std::string folder = StripTrailingBackslash(data_folder);
  char root[PLATFORM_PATH_MAX];
  // A folder that is empty once stripped is looked up as the root separator. Failure gives an
  // empty string, which FindGSIDisc takes as no drive to test.
  if (platform_mount_root(folder.empty() ? PLATFORM_SEP_STR : folder.c_str(), root, sizeof root) !=
      0)
    return std::string();
  return root;
}

namespace {

bool ends_with_iso(const std::string &name) {
  // Without this, size() - 4 would wrap round and substr would throw.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // Only ASCII letters are folded, whatever the locale, so "DISC.ISO" matches too.
  for (char &c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".iso";
}

// The images of discs in folder, by name.
std::vector<std::string> disc_images(const std::string &folder) {
  std::vector<std::string> images;
  for (const std::string &name : ListFolder(folder))
    if (ends_with_iso(name)) {
      std::string path = folder + PLATFORM_SEP + name;
      if (FileExists(path)) images.push_back(path);
    }
  // Sorting makes the choice repeatable when several images carry the wanted label, whatever order
  // the folder is listed in.
  std::sort(images.begin(), images.end());
  return images;
}

}  // namespace

std::unique_ptr<TGSIDisc> FindGSIDisc(const std::string &label, const std::string &data_folder,
                                      std::string &seen) {
  seen.clear();
  /* --- The drive that holds the data folder --- */
  std::string root = DiscRoot(data_folder);
  if (!root.empty() && IsCDROMWithLabel(root, label)) return OpenDiscFolder(root);

  /* --- Any mounted disc: desktops mount each at a place of its own --- */
  std::vector<platform_volume> volumes(64);
  int count = platform_list_volumes(volumes.data(), static_cast<int>(volumes.size()));
  std::string mounted;
  for (int i = 0; i < count; ++i) {
    const platform_volume &v = volumes[static_cast<size_t>(i)];
    if (v.drive_type != PLATFORM_DRIVE_CDROM) continue;
    if (label == v.label) return OpenDiscFolder(v.mount_point);
    mounted += std::string(mounted.empty() ? "" : ", ") +
               (v.label[0] != '\0' ? ShownText(v.label) : "(no label)") + " at " +
               ShownText(v.mount_point);
  }

  /* --- Images of the discs in the data folder --- */
  std::string folder = StripTrailingBackslash(data_folder);
  std::string imaged;
  for (const std::string &image : disc_images(folder)) {
    std::string image_label = DiscImageLabel(image);
    if (image_label == label) return OpenDiscImage(image, data_folder);
    imaged += std::string(imaged.empty() ? "" : ", ") +
              (image_label.empty() ? "(not a disc image)" : ShownText(image_label)) + " in " +
              ShownText(image.substr(image.find_last_of(PLATFORM_SEP) + 1));
  }

  /* --- A disc copied into a folder of the data folder, named by its label --- */
  std::string copied;
  for (const std::string &name : ListFolder(folder.empty() ? PLATFORM_SEP_STR : folder)) {
    const std::string path = folder + PLATFORM_SEP + name;
    if (name == "." || name == ".." || !DirectoryExists(path)) continue;
    if (LowerASCII(name) == LowerASCII(label)) return OpenDiscFolder(path, data_folder);
    for (const GsiDisc &disc : gsi_discs)
      if (LowerASCII(name) == LowerASCII(disc.label))
        copied += std::string(copied.empty() ? "" : ", ") + name;
  }

  seen = "Mounted discs: " + (mounted.empty() ? std::string("none") : mounted) +
         ". Disc images in " + (folder.empty() ? PLATFORM_SEP_STR : ShownText(folder)) + ": " +
         (imaged.empty() ? std::string("none") : imaged) +
         ". Disc folders there: " + (copied.empty() ? std::string("none") : copied) + ".";
  return nullptr;
}
