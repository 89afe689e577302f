// A disc read from the folder a volume is mounted at, its names found in any letter case.
#include <map>

#include "formats/gsi_mesh.h"
#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MEMUnit.h"

namespace {

// Lower-case name to the name as stored, for one folder; the first of two that differ only
// in case wins.
std::map<std::string, std::string> names_of(const std::string &folder) {
  std::map<std::string, std::string> names;
  for (const std::string &name : ListFolder(folder)) names.emplace(LowerASCII(name), name);
  return names;
}

class TDiscFolder : public TGSIDisc {
 public:
  TDiscFolder(const std::string &root, const std::string &shown) : shown_(shown) {
    const std::string top = StripTrailingBackslash(root);
    const std::map<std::string, std::string> top_names = names_of(top);
    auto data = top_names.find(LowerASCII(GSI_DISC_DATA_FOLDER));
    data_ = top + PLATFORM_SEP + (data != top_names.end() ? data->second : GSI_DISC_DATA_FOLDER);
    meshes_ = names_of(data_);
  }

  std::string DataFolder() const override { return shown_.empty() ? data_ + PLATFORM_SEP : shown_; }

  bool HasMeshFolder(const std::string &mesh) override {
    auto found = meshes_.find(LowerASCII(mesh));
    return found != meshes_.end() && DirectoryExists(data_ + PLATFORM_SEP + found->second);
  }

  bool ReadMeshFile(const std::string &mesh, const std::string &name, int32_t *grid, int a,
                    int b) override {
    auto folder = meshes_.find(LowerASCII(mesh));
    if (folder == meshes_.end()) return false;
    const std::string path = data_ + PLATFORM_SEP + folder->second;
    if (path != listed_) {  // one listing per mesh folder, not one look-up per file
      files_ = names_of(path);
      listed_ = path;
    }
    auto file = files_.find(LowerASCII(name));
    if (file == files_.end()) return false;
    const std::string file_path = path + PLATFORM_SEP + file->second;
    if (!FileExists(file_path)) return false;
    ReadMEMFile(file_path, grid, a, b);
    return true;
  }

 private:
  std::string data_;
  std::string shown_;
  std::map<std::string, std::string> meshes_;
  std::string listed_;
  std::map<std::string, std::string> files_;
};

}  // namespace

std::unique_ptr<TGSIDisc> OpenDiscFolder(const std::string &root, const std::string &shown) {
  return std::make_unique<TDiscFolder>(root, shown);
}
