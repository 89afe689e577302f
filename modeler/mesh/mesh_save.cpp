// mesh_save: the format follows the extension.
#include <cctype>

#include "modeler/mesh/host_mesh.h"
#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"

namespace modeler {

namespace {

std::string lower_extension(const std::string &path) {
  std::string::size_type dot = path.rfind('.');
  std::string::size_type slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

}  // namespace

bool mesh_save(const HostMesh *mesh, const std::string &path, std::string *error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (mesh == nullptr) {
    *error = "no mesh to save";
    return false;
  }
  if (!mesh_save_format_known(path)) {
    *error = std::string("cannot save ") + path + ": unknown format (use " + mesh_save_formats() + ")";
    return false;
  }
  std::string ext = lower_extension(path);
  if (ext == ".obj") return save_obj(*mesh, path, error);
  return save_glb(*mesh, path, error);
}

bool mesh_save_format_known(const std::string &path) {
  std::string ext = lower_extension(path);
  return ext == ".obj" || ext == ".glb";
}

const char *mesh_save_formats() {
  return ".obj, .glb";
}

}  // namespace modeler
