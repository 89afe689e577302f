// Binary STL: the terrain as a closed solid a slicer takes, in its frame (x east, y north,
// z up).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "modeler/mesh/mesh_frame.h"
#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"

namespace modeler {

namespace {

// A terrain whose every point lies this far from the origin is on the Earth's sphere (the
// geocentric mode): its up is away from the Earth's centre, not the mesh's y.
constexpr double kOnTheSphere = 3.2e6;
// 80-byte header, triangle count, 50 bytes per triangle.
constexpr std::uint64_t kMaxTriangles = (std::uint64_t(1) << 32) - 1;

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec unit(Vec a) {
  double l = std::sqrt(dot(a, a));
  return l > 0.0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0.0, 0.0, 0.0};
}

// East, north and up of the slicer's frame, as directions in the host's frame. On a flat
// terrain they are the host's x, z and y; the swap of two axes makes the frame right-handed,
// so the host's clockwise fronts read counter-clockwise (mesh_frame.h's reversed triangles).
struct Frame {
  Vec east{1, 0, 0}, north{0, 0, 1}, up{0, 1, 0}, origin{0, 0, 0};
};

Frame slicer_frame(const HostMesh &mesh, const std::vector<bool> &used) {
  Frame f;
  mesh_centre(mesh, &f.origin.x);
  bool on_sphere = true;
  for (std::size_t p = 0; p < mesh.point_count() && on_sphere; p++) {
    if (!used[p]) continue;
    Vec v{mesh.xyz[3 * p], mesh.xyz[3 * p + 1], mesh.xyz[3 * p + 2]};
    on_sphere = std::sqrt(dot(v, v)) > kOnTheSphere;
  }
  Vec up = unit(f.origin);
  if (!on_sphere || dot(up, up) == 0.0) return f;
  // East along the parallel (the pole is the host's +y), north completing the frame; at a
  // pole any east will do.
  Vec east = unit(cross(up, Vec{0, 1, 0}));
  if (dot(east, east) == 0.0) east = unit(cross(Vec{0, 0, 1}, up));
  f.up = up;
  f.east = east;
  f.north = cross(east, up);
  return f;
}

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

std::uint64_t edge_key(std::uint32_t a, std::uint32_t b) {
  return (std::uint64_t(a) << 32) | b;
}

}  // namespace

bool save_stl(const HostMesh &mesh, const std::string &path, const MeshSaveOptions &options,
              std::string *error) {
  const std::size_t points = mesh.point_count();

  /* --- The surface's edges, as the saved triangles run them; an edge whose reverse is not
   *     among them is an open edge, where a wall goes down --- */
  std::vector<bool> used(points, false);
  std::vector<std::uint64_t> edges;
  std::uint64_t top = 0;
  {
    std::size_t corner = 0;
    for (std::size_t f = 0; f < mesh.polygon_count(); f++) {
      const int n = mesh.corner_counts[f];
      top += std::uint64_t(n - 2);
      for (int k = 0; k < n; k++) {
        std::uint32_t a = mesh.corners[corner + k], b = mesh.corners[corner + (k + 1) % n];
        used[a] = true;
        if (a != b) edges.push_back(edge_key(b, a));  // reversed, as the saved fronts run
      }
      corner += static_cast<std::size_t>(n);
    }
  }
  if (top == 0) {
    *error = "cannot save " + path + ": the mesh has no polygons to make a solid of";
    return false;
  }
  std::sort(edges.begin(), edges.end());
  std::vector<std::uint64_t> open;
  for (std::uint64_t e : edges)
    if (!std::binary_search(edges.begin(), edges.end(), (e << 32) | (e >> 32))) open.push_back(e);
  const std::uint64_t total = 2 * top + 2 * std::uint64_t(open.size());
  if (total > kMaxTriangles) {
    *error = "cannot save " + path + ": the mesh is too large for one .stl file";
    return false;
  }

  /* --- Points in the slicer's frame: centred on x and y, the base on z = 0 --- */
  Frame frame = slicer_frame(mesh, used);
  std::vector<double> xyz(points * 3, 0.0);
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::size_t p = 0; p < points; p++) {
    if (!used[p]) continue;
    Vec v = Vec{mesh.xyz[3 * p], mesh.xyz[3 * p + 1], mesh.xyz[3 * p + 2]} - frame.origin;
    double s[3] = {dot(v, frame.east), dot(v, frame.north), dot(v, frame.up)};
    for (int k = 0; k < 3; k++) {
      xyz[3 * p + k] = s[k];
      lo[k] = std::min(lo[k], s[k]);
      hi[k] = std::max(hi[k], s[k]);
    }
  }
  double depth = options.stl_base_depth;
  if (!(depth >= 0.0)) {
    depth = std::max(hi[0] - lo[0], hi[1] - lo[1]) / 20.0;
    if (!(depth > 0.0)) depth = 1.0;
  }
  const double shift[3] = {lo[0] + (hi[0] - lo[0]) * 0.5, lo[1] + (hi[1] - lo[1]) * 0.5,
                           lo[2] - depth};
  std::vector<float> top_xyz(points * 3, 0.0f), base_xyz(points * 3, 0.0f);
  for (std::size_t p = 0; p < points; p++) {
    if (!used[p]) continue;
    for (int k = 0; k < 3; k++) {
      float v = static_cast<float>(xyz[3 * p + k] - shift[k]);
      if (!std::isfinite(v)) {
        *error = "cannot save " + path + ": the mesh's coordinates are too large for an .stl file";
        return false;
      }
      top_xyz[3 * p + k] = v;
      base_xyz[3 * p + k] = k == 2 ? 0.0f : v;
    }
  }
  std::vector<double>().swap(xyz);

  /* --- Header, count, then the terrain, its mirror on the base, and the walls --- */
  SaveFile file;
  if (!file.begin(path, error)) return false;
  unsigned char head[84];
  std::memset(head, ' ', 80);
  // An ASCII STL begins with "solid"; a binary one must not.
  // The mesh's place on Earth when a run reported it (never "solid...": it opens "Orogena").
  std::string title = origin_short_text(mesh.origin, 80);
  if (title.empty()) title = "binary STL: terrain solid, x east, y north, z up";
  std::memcpy(head, title.data(), title.size());
  const std::uint32_t count = static_cast<std::uint32_t>(total);
  std::memcpy(head + 80, &count, 4);
  std::fwrite(head, 1, sizeof head, file.stream());
  {
    TriangleOut out(file.stream());
    auto t = [&](std::uint32_t p) { return &top_xyz[3 * std::size_t(p)]; };
    auto b = [&](std::uint32_t p) { return &base_xyz[3 * std::size_t(p)]; };
    for_each_saved_triangle(mesh, [&](std::uint32_t p, std::uint32_t q, std::uint32_t r,
                                      std::uint16_t) { out.triangle(t(p), t(q), t(r)); });
    // The base is the terrain pressed flat and turned over: it closes any outline, holes
    // and islands included, with no polygon to triangulate.
    for_each_saved_triangle(mesh, [&](std::uint32_t p, std::uint32_t q, std::uint32_t r,
                                      std::uint16_t) { out.triangle(b(p), b(r), b(q)); });
    for (std::uint64_t e : open) {
      std::uint32_t p = static_cast<std::uint32_t>(e >> 32), q = static_cast<std::uint32_t>(e);
      out.triangle(t(q), t(p), b(p));
      out.triangle(t(q), b(p), b(q));
    }
  }
  SaveFile *one[] = {&file};
  return commit_files(one, 1, error);
}

}  // namespace modeler
