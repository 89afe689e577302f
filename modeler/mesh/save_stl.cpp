// Binary STL: the terrain as a closed solid a slicer takes, in its frame (x east, y north,
// z up).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "modeler/mesh/mesh_origin.h"
#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"
#include "modeler/mesh/print_solid.h"
#include "modeler/mesh/vec3.h"

namespace modeler {

namespace {

// 80-byte header, triangle count, 50 bytes per triangle.
constexpr std::uint64_t kMaxTriangles = (std::uint64_t(1) << 32) - 1;

void put_float(unsigned char *at, float v) {
  std::memcpy(at, &v, 4);  // little-endian on every machine we build for
}

class TriangleOut : public SaveBuffer {
 public:
  explicit TriangleOut(std::FILE *stream) : SaveBuffer(stream, 50) {}
  void triangle(const float *a, const float *b, const float *c) {
    Vec u{double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    Vec v{double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    Vec n = unit(cross(u, v));
    std::size_t at = bytes_.size();
    bytes_.resize(at + 50);
    unsigned char *o = reinterpret_cast<unsigned char *>(&bytes_[at]);
    put_float(o, float(n.x));
    put_float(o + 4, float(n.y));
    put_float(o + 8, float(n.z));
    for (int k = 0; k < 3; k++) {
      put_float(o + 12 + 4 * k, a[k]);
      put_float(o + 24 + 4 * k, b[k]);
      put_float(o + 36 + 4 * k, c[k]);
    }
    o[48] = o[49] = 0;
    piece_done();
  }
};

}  // namespace

bool save_stl(const HostMesh &mesh, const std::string &path, const MeshSaveOptions &options,
              std::string *error) {
  PrintSolids solids;
  if (!make_print_solids(mesh, options, false, path, &solids, error)) return false;
  const PrintBody &body = solids.bodies[0];
  const std::uint64_t total = body.triangles.size() / 3;
  if (total > kMaxTriangles) {
    *error = "cannot save " + path + ": the mesh is too large for one .stl file";
    return false;
  }

  /* --- Header, count, then the body's triangles: the terrain, its base and its walls --- */
  SaveFile file;
  if (!file.begin(path, error)) return false;
  unsigned char head[84];
  std::memset(head, ' ', 80);
  // An ASCII STL begins with "solid"; a binary one must not.
  // The mesh's place on Earth when a run reported it (never "solid...": it opens "Orogena";
  // a file in millimetres says so first, since the facts give the ground's units).
  std::string title = solids.millimetres ? "[mm] " + origin_short_text(mesh.origin, 75)
                                         : origin_short_text(mesh.origin, 80);
  if (title.empty() || title == "[mm] ")
    title = solids.millimetres ? "binary STL: terrain solid in mm, x east, y north, z up"
                               : "binary STL: terrain solid, x east, y north, z up";
  std::memcpy(head, title.data(), title.size());
  const std::uint32_t count = static_cast<std::uint32_t>(total);
  std::memcpy(head + 80, &count, 4);
  std::fwrite(head, 1, sizeof head, file.stream());
  {
    TriangleOut out(file.stream());
    const float *xyz = body.xyz.data();
    for (std::size_t t = 0; t < body.triangles.size(); t += 3)
      out.triangle(xyz + 3 * std::size_t(body.triangles[t]),
                   xyz + 3 * std::size_t(body.triangles[t + 1]),
                   xyz + 3 * std::size_t(body.triangles[t + 2]));
  }
  SaveFile *one[] = {&file};
  return commit_files(one, 1, error);
}

}  // namespace modeler
