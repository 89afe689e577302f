// Wavefront OBJ and its material library.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>

#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"
#include "modeler/mesh/staged_file.h"

namespace modeler {

namespace {

// Text goes through a large buffer; numbers are formatted with to_chars, the shortest form
// that reads back to the same value.
class TextOut {
 public:
  explicit TextOut(std::FILE *stream) : stream_(stream) { buffer_.reserve(kFlushAt + 256); }
  ~TextOut() { flush(); }
  void text(const char *s) { buffer_ += s; }
  void text(const std::string &s) { buffer_ += s; }
  void space() { buffer_ += ' '; }
  void end_line() {
    buffer_ += '\n';
    if (buffer_.size() >= kFlushAt) flush();
  }
  template <class T>
  void number(T value) {
    char digits[32];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, r.ptr);
  }
  void flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stream_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t(1) << 20;
  std::FILE *stream_;
  std::string buffer_;
};

// OBJ and MTL names end at white space: surface names become single words, kept distinct.
std::vector<std::string> material_names(const HostMesh &mesh) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string &surface : mesh.surface_names) {
    std::string name;
    for (char ch : surface) name += (static_cast<unsigned char>(ch) <= ' ') ? '_' : ch;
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
  std::string::size_type slash = obj_path.rfind('/');
  std::string name = slash == std::string::npos ? obj_path : obj_path.substr(slash + 1);
  std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  for (char &ch : name)
    if (static_cast<unsigned char>(ch) <= ' ') ch = '_';
  return name + ".mtl";
}

void write_mtl(std::FILE *stream, const std::vector<std::string> &materials) {
  TextOut out(stream);
  out.text("# Surfaces of the modeler's mesh");
  out.end_line();
  for (const std::string &name : materials) {
    out.text("newmtl ");
    out.text(name);
    out.end_line();
    out.text("Ka 0 0 0\nKd 0.8 0.8 0.8\nKs 0 0 0\nd 1\nillum 1\n");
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
  out.text(" polygons");
  out.end_line();
  out.text("mtllib ");
  out.text(mtl_name);
  out.end_line();

  /* --- Points, with their colour when the mesh has a colour map --- */
  const std::size_t points = mesh.point_count();
  for (std::size_t p = 0; p < points; p++) {
    out.text("v ");
    out.number(mesh.xyz[3 * p]);
    out.space();
    out.number(mesh.xyz[3 * p + 1]);
    out.space();
    out.number(mesh.xyz[3 * p + 2]);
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

  /* --- One texture coordinate per point, so that its index is the point's --- */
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

  /* --- Faces, corners in their own order; a material statement where the surface changes --- */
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
    for (int k = 0; k < mesh.corner_counts[f]; k++) {
      std::uint64_t index = std::uint64_t(mesh.corners[corner++]) + 1;
      out.space();
      out.number(index);
      if (uv != nullptr) {
        out.text("/");
        out.number(index);
      }
    }
    out.end_line();
  }
}

}  // namespace

bool save_obj(const HostMesh &mesh, const std::string &path, std::string *error) {
  std::string mtl_name = mtl_file_name(path);
  std::string::size_type slash = path.rfind('/');
  std::string mtl_path =
      (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + mtl_name;
  std::vector<std::string> materials = material_names(mesh);

  StagedFile obj;
  StagedFile mtl;
  if (!obj.open(path, error) || !mtl.open(mtl_path, error)) return false;
  write_obj(obj.stream(), mesh, mtl_name, materials);
  write_mtl(mtl.stream(), materials);
  // The library first: an OBJ is never left naming a material library that is not there.
  return mtl.commit(error) && obj.commit(error);
}

}  // namespace modeler
