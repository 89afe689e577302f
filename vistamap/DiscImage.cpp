// A disc read straight from its ISO 9660 image with libiso9660: no mount, no root.
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "formats/gsi_mesh.h"
#include "forms/exceptions.h"
#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MEMUnit.h"

namespace {

// libcdio writes its own warnings to stderr ("error reading PVD sector" for a file that is no
// image); the disc check reports what it found in its own words, so they are dropped.
void quiet(cdio_log_level_t, const char *) {}

// Only a regular file can be an image: the library's plain open of a FIFO would wait for a
// writer for ever, and a device is no image of ours.
iso9660_t *open_image(const std::string &path) {
  static const cdio_log_handler_t installed = cdio_log_set_handler(quiet);
  (void)installed;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return iso9660_open_ext(path.c_str(), ISO_EXTENSION_ALL);
}

struct Found {
  std::string stored;  // the name as the image holds it
  bool folder = false;
  lsn_t lsn = 0;
  uint32_t size = 0;
};

// A name as listed, without the ";1" version and the lone dot of a name without extension,
// in lower case: the key names are looked up by.
std::string key_of(const char *listed) {
  std::string name = listed;
  size_t version = name.find(';');
  if (version != std::string::npos) name.erase(version);
  if (!name.empty() && name.back() == '.') name.pop_back();
  return LowerASCII(name);
}

class TDiscImage : public TGSIDisc {
 public:
  TDiscImage(const std::string &path, const std::string &data_folder)
      : path_(path), shown_(data_folder) {
    iso_ = open_image(path);
    if (iso_ == nullptr)
      throw forms::EFOpenError("Cannot open file \"" + path + "\". Not a disc image");
    Found root;
    if (!RootFolder(&root)) {
      iso9660_close(iso_);
      throw forms::EFOpenError("Cannot open file \"" + path + "\". Not a disc image");
    }
    std::map<std::string, Found> top = List(root);
    auto data = top.find(LowerASCII(GSI_DISC_DATA_FOLDER));
    if (data != top.end() && data->second.folder) {
      data_ = "/" + data->second.stored;
      meshes_ = List(data->second);
    }
  }
  ~TDiscImage() override { iso9660_close(iso_); }
  TDiscImage(const TDiscImage &) = delete;
  TDiscImage &operator=(const TDiscImage &) = delete;

  std::string DataFolder() const override { return shown_; }

  bool HasMeshFolder(const std::string &mesh) override {
    auto found = meshes_.find(LowerASCII(mesh));
    return found != meshes_.end() && found->second.folder;
  }

  bool ReadMeshFile(const std::string &mesh, const std::string &name, int32_t *grid, int a,
                    int b) override {
    auto folder = meshes_.find(LowerASCII(mesh));
    if (folder == meshes_.end() || !folder->second.folder) return false;
    const std::string folder_path = data_ + "/" + folder->second.stored;
    if (folder_path != listed_) {  // one listing per mesh folder
      files_ = List(folder->second);
      listed_ = folder_path;
    }
    auto file = files_.find(LowerASCII(name));
    if (file == files_.end() || file->second.folder) return false;
    const Found &f = file->second;
    const std::string shown = path_ + ":" + folder_path + "/" + f.stored;
    CheckMEMSize(f.size, shown);  // before anything is read

    const long blocks = static_cast<long>((f.size + ISO_BLOCKSIZE - 1) / ISO_BLOCKSIZE);
    std::vector<char> text(static_cast<size_t>(blocks) * ISO_BLOCKSIZE);
    if (blocks > 0 &&
        iso9660_iso_seek_read(iso_, text.data(), f.lsn, blocks) < static_cast<long>(f.size))
      throw forms::EReadError("Cannot read file \"" + shown + "\". The image is cut short");
    ReadMEMText(text.data(), f.size, shown, grid, a, b);
    return true;
  }

 private:
  /* --- Directory records, read here rather than by the library --- */
  // A damaged image is outside input: libiso9660's own directory walk copies a record's name
  // by a length the record gives, past its buffer. Each record is checked against its sector
  // before anything of it is used, and a folder is read to at most kFolderBytes.
  static constexpr uint32_t kFolderBytes = 1u << 20;
  static constexpr int kRecordMin = 33;  // the fixed part, before the name

  static uint32_t Little32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }

  // The root folder's extent, from the primary volume descriptor (sector 16).
  bool RootFolder(Found *root) {
    unsigned char pvd[ISO_BLOCKSIZE];
    if (iso9660_iso_seek_read(iso_, pvd, ISO_PVD_SECTOR, 1) != ISO_BLOCKSIZE) return false;
    if (pvd[0] != 1 || std::memcmp(pvd + 1, "CD001", 5) != 0) return false;
    const unsigned char *record = pvd + 156;  // the root's directory record, 34 bytes
    if (record[0] < kRecordMin + 1) return false;
    root->folder = true;
    root->lsn = static_cast<lsn_t>(Little32(record + 2));
    root->size = Little32(record + 10);
    return true;
  }

  // The entries of a folder, by key_of their names; what a damaged record leaves unread is
  // not there.
  std::map<std::string, Found> List(const Found &folder) {
    std::map<std::string, Found> names;
    const uint32_t bytes = std::min(folder.size, kFolderBytes);
    const long blocks = static_cast<long>((bytes + ISO_BLOCKSIZE - 1) / ISO_BLOCKSIZE);
    if (blocks == 0) return names;
    std::vector<unsigned char> text(static_cast<size_t>(blocks) * ISO_BLOCKSIZE);
    const long got = iso9660_iso_seek_read(iso_, text.data(), folder.lsn, blocks);
    const size_t end = got > 0 ? std::min(static_cast<size_t>(got), static_cast<size_t>(bytes)) : 0;
    size_t at = 0;
    while (at < end) {
      const size_t sector_end = std::min((at / ISO_BLOCKSIZE + 1) * ISO_BLOCKSIZE, end);
      const unsigned char *record = text.data() + at;
      const size_t length = record[0];
      if (length == 0) {  // the rest of the sector is padding; records never cross sectors
        at = sector_end;
        continue;
      }
      if (length < kRecordMin + 1 || at + length > sector_end) break;
      const size_t name_length = record[32];
      if (name_length == 0 || kRecordMin + name_length > length) break;
      at += length;
      const std::string name(reinterpret_cast<const char *>(record + kRecordMin), name_length);
      if (name_length == 1 && (name[0] == '\0' || name[0] == '\1')) continue;  // . and ..
      Found found;
      found.stored = name.substr(0, name.find(';'));
      if (!found.stored.empty() && found.stored.back() == '.') found.stored.pop_back();
      found.folder = (record[25] & 0x02) != 0;
      found.lsn = static_cast<lsn_t>(Little32(record + 2));
      found.size = Little32(record + 10);
      names.emplace(key_of(name.c_str()), found);
    }
    return names;
  }

  std::string path_;
  std::string shown_;
  iso9660_t *iso_ = nullptr;
  std::string data_;
  std::map<std::string, Found> meshes_;
  std::string listed_;
  std::map<std::string, Found> files_;
};

}  // namespace

std::unique_ptr<TGSIDisc> OpenDiscImage(const std::string &path, const std::string &data_folder) {
  return std::make_unique<TDiscImage>(path, data_folder);
}

std::string DiscImageLabel(const std::string &path) {
  iso9660_t *iso = open_image(path);
  if (iso == nullptr) return std::string();
  std::string label;
  cdio_utf8_t *volume = nullptr;
  if (iso9660_ifs_get_volume_id(iso, &volume) && volume != nullptr) label = volume;
  free(volume);
  iso9660_close(iso);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}
