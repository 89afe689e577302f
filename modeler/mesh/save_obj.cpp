// Wavefront OBJ and its material library, in the frame 3D programs expect (x east, y up,
// north towards -z; see mesh_frame.h).

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "modeler/mesh/mesh_frame.h"
#include "modeler/mesh/mesh_look.h"
#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"
#include "platform/file_id.h"
#include "platform/file_open.h"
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

// "dir/name.obj" -> "name.mtl": the library's name is the mesh's, so two meshes in one folder
// never share one. The mtllib statement ends at white space, so bytes up to the space (and the
// escape itself) are written %XX; the extension keeps the letter case of the mesh's
// (a.OBJ -> a.MTL), so that a.obj and a.OBJ keep libraries of their own too.
std::string mtl_file_name(const std::string &obj_path) {
  std::string::size_type slash = obj_path.find_last_of(PLATFORM_SEPS);
  std::string name = slash == std::string::npos ? obj_path : obj_path.substr(slash + 1);
  std::string::size_type dot = name.rfind('.');
  std::string ext = ".mtl";
  if (dot != std::string::npos) {
    const std::string given = name.substr(dot);
    if (given.size() == ext.size())
      for (std::size_t i = 1; i < ext.size(); i++)
        if (std::isupper(static_cast<unsigned char>(given[i])))
          ext[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i])));
    name.erase(dot);
  }
  std::string escaped;
  for (char ch : name) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (byte <= ' ' || byte == 0x7f || ch == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      escaped += hex;
    } else {
      escaped += ch;
    }
  }
  return escaped + ext;
}

std::string folder_of(const std::string &path) {
  std::string::size_type slash = path.find_last_of(PLATFORM_SEPS);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether two folders (as folder_of gives them; empty for the working folder) are one.
bool same_folder(const std::string &a, const std::string &b) {
  if (a == b) return true;
  // By the platform's identity: Windows' stat gives every file the number 0.
  unsigned long long va = 0, ia = 0, vb = 0, ib = 0;
  return platform_file_identity(a.empty() ? "." : a.c_str(), &va, &ia) == 0 &&
         platform_file_identity(b.empty() ? "." : b.c_str(), &vb, &ib) == 0 && va == vb && ia == ib;
}

// The texture's copy beside the OBJ: the mesh's name with the texture's extension, white space
// made '_' as in the library's name, so that map_Kd can name it by one bare word.
std::string texture_copy_name(const std::string &obj_path, const std::string &texture) {
  std::string name = mtl_file_name(obj_path);
  name.erase(name.size() - 4);  // ".mtl"
  const std::string texture_name = texture.substr(folder_of(texture).size());
  const std::string::size_type dot = texture_name.rfind('.');
  std::string extension = dot == std::string::npos ? ".bmp" : texture_name.substr(dot);
  for (char &ch : extension)
    if (static_cast<unsigned char>(ch) <= ' ') ch = '_';
  return name + extension;
}

// Copies the file at `from` into the save file `to`; false with a reason naming the file.
bool copy_into(const std::string &from, SaveFile &to, std::string *error) {
  std::FILE *in = platform_fopen_regular(from.c_str());
  if (in == nullptr) {
    *error = "cannot read the texture " + from + ": " + std::strerror(errno);
    return false;
  }
  char block[1 << 16];
  std::size_t n = 0;
  bool ok = true;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0)
    if (std::fwrite(block, 1, n, to.stream()) != n) {
      ok = false;
      break;
    }
  const bool read_failed = ok && std::ferror(in) != 0;
  std::fclose(in);
  if (read_failed) *error = "cannot read the texture " + from;
  // A failed write stays in the stream's error state for the commit to report.
  return !read_failed;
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
  const std::string origin = origin_text(mesh.origin);
  if (!origin.empty()) {
    out.text("# Area: ");
    out.text(origin);
    out.end_line();
  }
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
  // The library names the texture by its bare name, so that the files can be moved together:
  // a texture that lies elsewhere is copied beside the OBJ, under the mesh's name.
  std::string texture, copy_from;
  const std::string found = texture_for_save(mesh, notes);
  if (!found.empty()) {
    if (same_folder(folder_of(found), folder_of(path)) &&
        found.find_first_of(" \t\n\r") == std::string::npos) {
      texture = found.substr(folder_of(found).size());
    } else {
      texture = texture_copy_name(path, found);
      copy_from = found;
    }
  }

  // All files are complete before any replaces its target, so that a failed save never
  // leaves a new library beside an old mesh, nor the reverse.
  SaveFile obj, mtl, image;
  if (!obj.begin(path, error) || !mtl.begin(mtl_path, error)) return false;
  if (!copy_from.empty() &&
      (!image.begin(folder_of(path) + texture, error) || !copy_into(copy_from, image, error)))
    return false;
  write_obj(obj.stream(), mesh, mtl_name, materials);
  write_mtl(mtl.stream(), mesh, materials, vertex_colours, texture);
  SaveFile *files[] = {&mtl, &obj, &image};
  return commit_files(files, copy_from.empty() ? 2 : 3, error);
}

}  // namespace modeler
