// mesh_save: the format follows the extension; nothing a writer throws reaches the host.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "modeler/mesh/host_mesh.h"
#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"
#include "modeler/mesh/mesh_texture.h"
#include "platform/paths.h"

namespace modeler {

namespace {

std::string lower_extension(const std::string &path) {
  std::string::size_type dot = path.rfind('.');
  std::string::size_type slash = path.find_last_of(PLATFORM_SEPS);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

}  // namespace

bool SaveFile::begin(const std::string &path, std::string *error) {
  // Kept even when the start fails; commit_files names the file by it in its messages.
  path_ = path;
  int err = platform_replace_begin(&file_, path.c_str());
  if (err != 0) *error = "cannot write " + path + ": " + std::strerror(err);
  return err == 0;
}

// Call it after the writers have flushed their buffers into the streams, as finishing a record is
// where a failed write is reported.
bool commit_files(SaveFile *const *files, int count, std::string *error) {
  // Finished one by one first, so that the reason names the file that failed; the files
  // still open are abandoned by their owners.
  std::vector<PlatformReplace *> records;
  for (int i = 0; i < count; i++) {
    int err = platform_replace_finish(files[i]->record());
    if (err != 0) {
      *error = "cannot write " + files[i]->path() + ": " + std::strerror(err);
      // Returning here comes before the group commit, so no target has been replaced yet, not even
      // those of files already finished.
      return false;
    }
    records.push_back(files[i]->record());
  }
  // The group commit gives one code for all the files, so the message names the first; the count
  // test keeps files[0] from being read in an empty group.
  int err = platform_replace_commit_all(records.data(), count);
  if (err != 0 && count > 0)
    *error = "cannot write " + files[0]->path() + ": " + std::strerror(err);
  return err == 0;
}

// Notes are added just when the mesh has both a path and a UV map but the file is gone; a mesh
// lacking either is saved without a texture silently.
std::string texture_for_save(const HostMesh &mesh, std::vector<std::string> *notes) {
  // Without a UV map the texture has nothing to be bound to.
  if (mesh.texture_path.empty() || first_vmap(mesh, LWVMAP_TXUV) == nullptr) return "";
  if (texture_present(mesh.texture_path)) return mesh.texture_path;
  notes->push_back("texture " + mesh.texture_path + " is missing: the mesh is saved without it");
  return "";
}

void mesh_set_texture(HostMesh *mesh, const std::string &path) {
  if (mesh == nullptr) return;
  if (mesh->texture_path != path) mesh->revision++;
  try {
    mesh->texture_path = path;
  } catch (...) {
    mesh->texture_path.clear();
  }
}

// The stored options take effect in the mesh_save overload that has no options parameter.
void mesh_set_save_options(HostMesh *mesh, const MeshSaveOptions &options) {
  if (mesh != nullptr) mesh->save_options = options;
}

MeshSaveOptions mesh_save_options(const HostMesh *mesh) {
  return mesh == nullptr ? MeshSaveOptions() : mesh->save_options;
}

std::string mesh_texture(const HostMesh *mesh) {
  return mesh == nullptr ? std::string() : mesh->texture_path;
}

// Every reader keeps positions in single precision, and many work out normals (products of
// two coordinates) and volumes (of three) in it too: a coordinate beyond the cube root of the
// largest float, with room for the sums, makes them infinite or NaN. The scale is what puts a
// terrain there, so the refusal names it.
static bool positions_fit(const HostMesh &mesh, const std::string &path, std::string *error) {
  const double largest = std::cbrt(static_cast<double>(FLT_MAX)) / 8.0;
  double reach = 0.0;
  for (std::size_t i = 0; i < mesh.xyz.size(); i++) {
    const double v = std::fabs(mesh.xyz[i]);
    if (!(v <= reach)) reach = v;  // NaN too
  }
  if (reach <= largest) return true;
  char reach_text[32], largest_text[32];
  std::snprintf(reach_text, sizeof reach_text, "%.3g", reach);
  std::snprintf(largest_text, sizeof largest_text, "%.3g", largest);
  const std::string text = std::string(": the mesh is too large for single precision, which ") +
                           "its readers keep it in: a coordinate of " + reach_text + ", " +
                           largest_text + " at most (or normals and volumes overflow); " +
                           "lower the scale (\"Scale\", --scale)";
  *error = "cannot save " + path + text;
  return false;
}

bool mesh_save(const HostMesh *mesh, const std::string &path, const MeshSaveOptions &options,
               std::vector<std::string> *notes, std::string *error) {
  std::string ignored;
  std::vector<std::string> no_notes;
  if (error == nullptr) error = &ignored;
  if (notes == nullptr) notes = &no_notes;
  try {
    if (mesh == nullptr) {
      *error = "no mesh to save";
      return false;
    }
    if (!mesh_save_format_known(path)) {
      *error =
          std::string("cannot save ") + path + ": unknown format (use " + mesh_save_formats() + ")";
      return false;
    }
    if (!positions_fit(*mesh, path, error)) return false;
    std::string ext = lower_extension(path);
    if (ext == ".obj") return save_obj(*mesh, path, notes, error);
    if (ext == ".stl") return save_stl(*mesh, path, options, error);
    if (ext == ".3mf") return save_3mf(*mesh, path, options, error);
    return save_glb(*mesh, path, notes, error);
  } catch (const std::bad_alloc &) {
    *error = "not enough memory to save " + path;
  } catch (const std::exception &e) {
    *error = "cannot save " + path + ": " + e.what();
  } catch (...) {
    *error = "cannot save " + path;
  }
  return false;
}

// Null is checked here just to avoid reading its options; the other overload then rejects it with
// a message. Notes go to stderr whether or not the save succeeded.
bool mesh_save(const HostMesh *mesh, const std::string &path, std::string *error) {
  std::vector<std::string> notes;
  bool saved = mesh_save(mesh, path, mesh != nullptr ? mesh->save_options : MeshSaveOptions(),
                         &notes, error);
  for (const std::string &note : notes) std::fprintf(stderr, "info: %s\n", note.c_str());
  return saved;
}

bool mesh_save_format_known(const std::string &path) {
  std::string ext = lower_extension(path);
  return ext == ".obj" || ext == ".glb" || ext == ".stl" || ext == ".3mf";
}

const char *mesh_save_formats() {
  return ".obj, .glb, .stl, .3mf";
}

}  // namespace modeler
