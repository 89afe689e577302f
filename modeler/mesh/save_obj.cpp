// Wavefront OBJ and its material library, in the frame 3D programs expect (x east, y up,
// north towards -z; see mesh_frame.h).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>

#include "modeler/mesh/mesh_frame.h"
#include "modeler/mesh/mesh_look.h"
#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"
#include "platform/paths.h"

namespace modeler {

namespace {

// Text goes through a large buffer; numbers are formatted with to_chars, the shortest form
// that reads back to the same value.
class TextOut : public SaveBuffer {
 public:
  explicit TextOut(std::FILE *stream) : SaveBuffer(stream, 256) {}
  void text(const char *s) { bytes_ += s; }
  void text(const std::string &s) { bytes_ += s; }
  void space() { bytes_ += ' '; }
  void end_line() {
    bytes_ += '\n';
    piece_done();
  }
  template <class T>
  void number(T value) {
    char digits[32];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    bytes_.append(digits, r.ptr);
  }
};

// OBJ and MTL names end at white space: surface names become single UTF-8 words, kept
// distinct.
std::vector<std::string> material_names(const HostMesh &mesh) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string &surface : mesh.surface_names) {
    std::string name;
    for (char ch : utf8_name(surface)) name += (static_cast<unsigned char>(ch) <= ' ') ? '_' : ch;
    if (name.empty()) name = "_";
    std::string unique = name;
    for (int n = 2; taken.count(unique) != 0; n++) unique = name + "_" + std::to_string(n);
    taken.insert(unique);
    names.push_back(unique);
  }
  return names;
}

// "dir/name.obj" -> "name.mtl" (white space in the name would end the mtllib statement).
std::string mtl_file_name(const std::string &obj_path) {
  std::string::size_type slash = obj_path.find_last_of(PLATFORM_SEPS);
  std::string name = slash == std::string::npos ? obj_path : obj_path.substr(slash + 1);
  std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  for (char &ch : name)
    if (static_cast<unsigned char>(ch) <= ' ') ch = '_';
  return name + ".mtl";
}

std::string folder_of(const std::string &path) {
  std::string::size_type slash = path.find_last_of(PLATFORM_SEPS);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// How the material library names the texture: by its bare name when it lies beside the
// library, so that the pair can be moved together; otherwise by its path as given. Empty when
// the name cannot stand on one line of the library.
std::string texture_reference(const std::string &texture, const std::string &mtl_path) {
  for (char ch : texture)
    if (ch == '\n' || ch == '\r') return "";
  std::string folder = folder_of(texture);
  if (folder == folder_of(mtl_path)) return texture.substr(folder.size());
  return texture;
}

void write_mtl(std::FILE *stream, const HostMesh &mesh, const std::vector<std::string> &materials,
               bool vertex_colours, const std::string &texture) {
  TextOut out(stream);
  out.text("# Surfaces of the modeler's mesh");
  out.end_line();
  for (std::size_t s = 0; s < materials.size(); s++) {
    SurfaceLook look = surface_look(mesh.surface_names[s], vertex_colours, !texture.empty());
    out.text("newmtl ");
    out.text(materials[s]);
    out.end_line();
    out.text("Ka 0 0 0\nKd");
    for (float c : look.srgb) {
      out.space();
      out.number(c);
    }
    out.text("\nKs 0 0 0\nd 1\nillum 1");
    out.end_line();
    if (!texture.empty()) {
      out.text("map_Kd ");
      out.text(texture);
      out.end_line();
    }
    out.end_line();
  }
}

void write_obj(std::FILE *stream, const HostMesh &mesh, const std::string &mtl_name,
               const std::vector<std::string> &materials) {
  TextOut out(stream);
  const VertexMap *rgb = first_vmap(mesh, LWVMAP_RGB);
  const VertexMap *uv = first_vmap(mesh, LWVMAP_TXUV);
  if (rgb != nullptr && rgb->dim < 3) rgb = nullptr;
  if (uv != nullptr && uv->dim < 2) uv = nullptr;
  out.text("# Modeler mesh: ");
  out.number(mesh.point_count());
  out.text(" points, ");
  out.number(mesh.polygon_count());
  out.text(" polygons; x east, y up, north towards -z");
  out.end_line();
  out.text("mtllib ");
  out.text(mtl_name);
  out.end_line();

  /* --- Points, z turned north to -z, with their colour when the mesh has a colour map --- */
  const std::size_t points = mesh.point_count();
  for (std::size_t p = 0; p < points; p++) {
    out.text("v ");
    out.number(mesh.xyz[3 * p]);
    out.space();
    out.number(mesh.xyz[3 * p + 1]);
    out.space();
    out.number(-mesh.xyz[3 * p + 2]);
    if (rgb != nullptr) {
      float c[4] = {1.0f, 1.0f, 1.0f, 1.0f}; /* points without a colour are white */
      if (!rgb->get(static_cast<std::uint32_t>(p), c)) c[0] = c[1] = c[2] = 1.0f;
      for (int i = 0; i < 3; i++) {
        out.space();
        out.number(c[i]);
      }
    }
    out.end_line();
  }

  /* --- One texture coordinate and one normal per point, so that their index is the point's --- */
  if (uv != nullptr) {
    for (std::size_t p = 0; p < points; p++) {
      float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      if (!uv->get(static_cast<std::uint32_t>(p), t)) t[0] = t[1] = 0.0f;
      out.text("vt ");
      out.number(t[0]);
      out.space();
      out.number(t[1]);
      out.end_line();
    }
  }
  const bool normals = mesh.polygon_count() != 0;
  if (normals) {
    std::vector<float> n = smooth_normals(mesh);
    for (std::size_t p = 0; p < points; p++) {
      out.text("vn ");
      out.number(n[3 * p]);
      out.space();
      out.number(n[3 * p + 1]);
      out.space();
      out.number(n[3 * p + 2]);
      out.end_line();
    }
  }

  /* --- Faces, corners reversed (the first stays first); a material statement where the
   *     surface changes --- */
  std::size_t corner = 0;
  long current = -1;
  for (std::size_t f = 0; f < mesh.polygon_count(); f++) {
    std::uint16_t surface = mesh.polygon_surfaces[f];
    if (surface != current) {
      out.text("usemtl ");
      out.text(materials[surface]);
      out.end_line();
      current = surface;
    }
    out.text("f");
    const int n = mesh.corner_counts[f];
    for (int k = 0; k < n; k++) {
      std::uint64_t index = std::uint64_t(mesh.corners[corner + (k == 0 ? 0 : n - k)]) + 1;
      out.space();
      out.number(index);
      if (uv != nullptr) {
        out.text("/");
        out.number(index);
      }
      if (normals) {
        out.text(uv != nullptr ? "/" : "//");
        out.number(index);
      }
    }
    corner += static_cast<std::size_t>(n);
    out.end_line();
  }
}

}  // namespace

bool save_obj(const HostMesh &mesh, const std::string &path, std::vector<std::string> *notes,
              std::string *error) {
  std::string mtl_name = mtl_file_name(path);
  std::string mtl_path = folder_of(path) + mtl_name;
  std::vector<std::string> materials = material_names(mesh);
  const VertexMap *rgb = first_vmap(mesh, LWVMAP_RGB);
  const bool vertex_colours = rgb != nullptr && rgb->dim >= 3;
  std::string texture;
  const std::string found = texture_for_save(mesh, notes);
  if (!found.empty()) {
    texture = texture_reference(found, mtl_path);
    if (texture.empty())
      notes->push_back("texture " + found + " cannot be named in " + mtl_path +
                       ": the mesh is saved without it");
  }

  // Both files are complete before either replaces its target, so that a failed save never
  // leaves a new library beside an old mesh, nor the reverse.
  SaveFile obj, mtl;
  if (!obj.begin(path, error) || !mtl.begin(mtl_path, error)) return false;
  write_obj(obj.stream(), mesh, mtl_name, materials);
  write_mtl(mtl.stream(), mesh, materials, vertex_colours, texture);
  SaveFile *pair[] = {&mtl, &obj};
  return commit_files(pair, 2, error);
}

}  // namespace modeler
