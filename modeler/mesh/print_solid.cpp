// The host's mesh as closed bodies in the slicer's frame: one for the .stl, sea, land and
// elevation bands for the .3mf.
#include "modeler/mesh/print_solid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_map>

#include "modeler/mesh/mesh_frame.h"
#include "modeler/mesh/mesh_look.h"
#include "modeler/mesh/mesh_store.h"
#include "modeler/mesh/vec3.h"

namespace modeler {

namespace {

// A terrain whose every point lies this far from the origin is on the Earth's sphere (the
// geocentric mode): its up is away from the Earth's centre, not the mesh's y.
constexpr double kOnTheSphere = 3.2e6;
// On the sphere, points whose directions from the centre differ by less than this (radians,
// about 6 mm on the ground) are one point: a whole turn of longitude ends where it began up to
// rounding, and a pole's points differ only in their heights. Grid steps are far larger.
constexpr double kWeld = 1e-9;
constexpr double kDefaultBaseMm = 2.0;

// East, north and up of the slicer's frame, as directions in the host's frame. On a flat
// terrain they are the host's x, z and y; the swap of two axes makes the frame right-handed,
// so the host's clockwise fronts read counter-clockwise (mesh_frame.h's reversed triangles).
struct Frame {
  Vec east{1, 0, 0}, north{0, 0, 1}, up{0, 1, 0}, origin{0, 0, 0};
};

// A terrain on the sphere is turned so that the up of its middle is z; a closed one (the
// globe) keeps the host's axes, its north pole up.
Frame slicer_frame(const HostMesh &mesh, bool on_sphere, bool closed) {
  Frame f;
  mesh_centre(mesh, &f.origin.x);
  Vec up = unit(f.origin);
  if (!on_sphere || closed || dot(up, up) == 0.0) return f;
  // East along the parallel (the pole is the host's +y), north completing the frame; at a
  // pole any east will do.
  Vec east = unit(cross(up, Vec{0, 1, 0}));
  if (dot(east, east) == 0.0) east = unit(cross(Vec{0, 0, 1}, up));
  f.up = up;
  f.east = east;
  f.north = cross(east, up);
  return f;
}

std::uint64_t edge_key(std::uint32_t a, std::uint32_t b) {
  return (std::uint64_t(a) << 32) | b;
}
std::uint64_t reversed(std::uint64_t e) {
  return (e << 32) | (e >> 32);
}

/* --- Welding on the sphere ------------------------------------------------------------ */

std::uint32_t find(std::vector<std::uint32_t> &rep, std::uint32_t p) {
  while (rep[p] != p) p = rep[p] = rep[rep[p]];
  return p;
}

// rep[p]: the point that stands for p. Points in one direction from the Earth's centre are one
// point at their mean distance: a pole's points, and the two ends of a whole turn of longitude,
// which sample the same ground from either side.
std::vector<std::uint32_t> weld(std::vector<double> &xyz, const std::vector<bool> &used) {
  const std::size_t n = used.size();
  std::vector<std::uint32_t> rep(n);
  std::iota(rep.begin(), rep.end(), 0u);
  std::vector<double> dir(3 * n, 0.0), radius(n, 0.0);
  std::vector<std::uint32_t> order;
  for (std::size_t p = 0; p < n; p++) {
    if (!used[p]) continue;
    const double *v = &xyz[3 * p];
    radius[p] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; k++) dir[3 * p + k] = v[k] / radius[p];
    order.push_back(std::uint32_t(p));
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return dir[3 * std::size_t(a)] < dir[3 * std::size_t(b)] ||
           (dir[3 * std::size_t(a)] == dir[3 * std::size_t(b)] && a < b);
  });
  for (std::size_t i = 0; i < order.size(); i++) {
    const double *a = &dir[3 * std::size_t(order[i])];
    for (std::size_t j = i + 1; j < order.size(); j++) {
      const double *b = &dir[3 * std::size_t(order[j])];
      if (b[0] - a[0] > kWeld) break;
      if (std::fabs(b[1] - a[1]) <= kWeld && std::fabs(b[2] - a[2]) <= kWeld) {
        std::uint32_t ra = find(rep, order[i]), rb = find(rep, order[j]);
        if (ra != rb) rep[std::max(ra, rb)] = std::min(ra, rb);
      }
    }
  }
  std::vector<double> sum(n, 0.0);
  std::vector<std::uint32_t> count(n, 0);
  for (std::uint32_t p : order) {
    rep[p] = find(rep, p);
    sum[rep[p]] += radius[p];
    count[rep[p]]++;
  }
  for (std::uint32_t p : order)
    if (rep[p] == p && count[p] > 1)
      for (int k = 0; k < 3; k++) xyz[3 * p + k] = dir[3 * p + k] * (sum[p] / count[p]);
  return rep;
}

/* --- Cutting the land into bands ------------------------------------------------------- */

// A corner of a piece: a point of the mesh (a == b == id), or where the level crosses the
// mesh's edge a-b.
struct Corner {
  std::uint32_t id, a, b;
};

class BandCutter {
 public:
  BandCutter(std::vector<double> &s, std::vector<double> &h, std::size_t points, int levels)
      : s_(s), h_(h), points_(points), levels_(levels) {}

  // Cuts the triangle (ids in saved order) at the levels; piece(band, corners) for each
  // piece with an area.
  template <class Piece>
  void cut(const std::uint32_t t[3], const std::vector<double> &level, Piece piece) {
    std::vector<Corner> rest = {{t[0], t[0], t[0]}, {t[1], t[1], t[1]}, {t[2], t[2], t[2]}};
    std::vector<Corner> below, above;
    for (int k = 0; k < levels_; k++) {
      split(rest, k, level[std::size_t(k)], &below, &above);
      if (below.size() >= 3) piece(k, below);
      rest.swap(above);
      if (rest.size() < 3) return;
    }
    piece(levels_, rest);
  }

 private:
  void split(const std::vector<Corner> &poly, int k, double level, std::vector<Corner> *below,
             std::vector<Corner> *above) {
    below->clear();
    above->clear();
    const std::size_t n = poly.size();
    for (std::size_t m = 0; m < n; m++) {
      const Corner &u = poly[m], &v = poly[(m + 1) % n];
      const bool u_in = h_[u.id] >= level, v_in = h_[v.id] >= level;
      push(u_in ? above : below, u);
      if (u_in == v_in) continue;
      Corner x = crossing(u, v, k, level);
      push(below, x);
      push(above, x);
    }
    tidy(below);
    tidy(above);
  }

  static void push(std::vector<Corner> *poly, const Corner &c) {
    if (poly->empty() || poly->back().id != c.id) poly->push_back(c);
  }
  static void tidy(std::vector<Corner> *poly) {
    while (poly->size() > 1 && poly->back().id == poly->front().id) poly->pop_back();
    if (poly->size() < 3) poly->clear();
  }

  // The mesh edge that u-v lies on: a piece's side that changes height runs along one.
  Corner crossing(const Corner &u, const Corner &v, int k, double level) {
    std::uint32_t ends[4] = {u.a, u.b, v.a, v.b};
    std::sort(ends, ends + 4);
    std::uint32_t *last = std::unique(ends, ends + 4);
    std::uint32_t i = ends[0], j = last - ends >= 2 ? ends[1] : ends[0];
    if (last - ends != 2) i = std::min(u.id, v.id), j = std::max(u.id, v.id);
    const double t = (level - h_[i]) / (h_[j] - h_[i]);
    if (!(t > 0.0)) return {i, i, i};
    if (!(t < 1.0)) return {j, j, j};
    const std::uint64_t key = (std::uint64_t(i) * points_ + j) * std::uint64_t(levels_) + k;
    auto found = made_.find(key);
    if (found != made_.end()) return {found->second, i, j};
    const std::uint32_t id = static_cast<std::uint32_t>(h_.size());
    for (int c = 0; c < 3; c++)
      s_.push_back(s_[3 * std::size_t(i) + c] +
                   (s_[3 * std::size_t(j) + c] - s_[3 * std::size_t(i) + c]) * t);
    h_.push_back(level);
    made_.emplace(key, id);
    return {id, i, j};
  }

  std::vector<double> &s_, &h_;
  std::uint64_t points_;
  int levels_;
  std::unordered_map<std::uint64_t, std::uint32_t> made_;
};

/* --- Pinched corners ---------------------------------------------------------------- */

// Where a part's outline passes through one point twice (two cells touching at a corner), the
// wall or the closing cone there would meet four triangles at one edge. Each fan of triangles
// around such a point gets a point of its own (appended to s and h), so that every edge of the
// body has exactly two triangles; the copies lie where the point lies.
void split_pinched_points(std::vector<std::uint32_t> &tris, std::vector<double> &s,
                          std::vector<double> &h) {
  const std::size_t corners = tris.size();
  std::vector<std::uint32_t> group(corners);
  std::iota(group.begin(), group.end(), 0u);
  // Directed edges, each with the corner it starts from.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> edges(corners);
  for (std::size_t c = 0; c < corners; c++) {
    const std::size_t next = c - c % 3 + (c % 3 + 1) % 3;
    edges[c] = {edge_key(tris[c], tris[next]), std::uint32_t(c)};
  }
  std::sort(edges.begin(), edges.end());
  for (std::size_t c = 0; c < corners; c++) {
    const std::size_t next = c - c % 3 + (c % 3 + 1) % 3;
    const std::uint64_t back = edge_key(tris[next], tris[c]);
    auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(back, 0u));
    if (it == edges.end() || it->first != back) continue;
    // The other triangle runs next -> c: its corner at `next` starts the edge, and the one
    // after it is this triangle's point c.
    const std::size_t other_start = it->second;
    const std::size_t other_end = other_start - other_start % 3 + (other_start % 3 + 1) % 3;
    std::uint32_t a = find(group, std::uint32_t(c)), b = find(group, std::uint32_t(other_end));
    if (a != b) group[std::max(a, b)] = std::min(a, b);
    a = find(group, std::uint32_t(next)), b = find(group, std::uint32_t(other_start));
    if (a != b) group[std::max(a, b)] = std::min(a, b);
  }
  // The first fan of a point keeps it; each further fan gets a copy.
  std::unordered_map<std::uint32_t, std::uint32_t> first_fan, copy_of_fan;
  for (std::size_t c = 0; c < corners; c++) {
    const std::uint32_t fan = find(group, std::uint32_t(c)), p = tris[c];
    auto first = first_fan.emplace(p, fan).first;
    if (first->second == fan) continue;
    auto copy = copy_of_fan.find(fan);
    if (copy == copy_of_fan.end()) {
      const std::uint32_t id = static_cast<std::uint32_t>(h.size());
      for (int k = 0; k < 3; k++) s.push_back(s[3 * std::size_t(p) + k]);
      h.push_back(h[p]);
      copy = copy_of_fan.emplace(fan, id).first;
    }
    tris[c] = copy->second;
  }
}

/* --- Colours ------------------------------------------------------------------------- */

std::uint8_t byte_of(double v) {
  return static_cast<std::uint8_t>(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
}

// Where the mesh has no vertex colours: green lowland, brown hills, white peaks.
void fallback_ramp(double t, std::uint8_t rgb[3]) {
  static const double stops[4][3] = {
      {0.25, 0.50, 0.22}, {0.72, 0.64, 0.40}, {0.55, 0.38, 0.24}, {0.95, 0.95, 0.95}};
  const double s = std::min(1.0, std::max(0.0, t)) * 3.0;
  const int k = std::min(2, static_cast<int>(s));
  for (int c = 0; c < 3; c++)
    rgb[c] = byte_of(stops[k][c] + (s - k) * (stops[k + 1][c] - stops[k][c]));
}

std::string colour_name(const std::string &what, const std::uint8_t rgb[3]) {
  char hex[16];
  std::snprintf(hex, sizeof hex, " #%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return what + hex;
}

}  // namespace

bool make_print_solids(const HostMesh &mesh, const MeshSaveOptions &options, bool split_parts,
                       const std::string &path, PrintSolids *solids, std::string *error) {
  const std::size_t points = mesh.point_count();
  auto fail = [&](const std::string &why) {
    *error = "cannot save " + path + ": " + why;
    return false;
  };
  if (points > 0xFFFFFFF0u) return fail("the mesh has too many points for a solid");

  /* --- The points the polygons use; on the sphere, those that coincide as one --- */
  std::vector<bool> used(points, false);
  std::size_t corner = 0;
  for (std::size_t f = 0; f < mesh.polygon_count(); f++) {
    for (int k = 0; k < mesh.corner_counts[f]; k++) used[mesh.corners[corner + k]] = true;
    corner += mesh.corner_counts[f];
  }
  bool on_sphere = true;
  for (std::size_t p = 0; p < points && on_sphere; p++) {
    if (!used[p]) continue;
    const Vec v{mesh.xyz[3 * p], mesh.xyz[3 * p + 1], mesh.xyz[3 * p + 2]};
    on_sphere = std::sqrt(dot(v, v)) > kOnTheSphere;
  }
  // Only the sphere's points move (weld); a flat terrain's are read where the mesh keeps them.
  std::vector<double> welded;
  std::vector<std::uint32_t> rep;
  if (on_sphere) {
    welded.resize(points * 3);
    for (std::size_t i = 0; i < points * 3; i++) welded[i] = mesh.xyz[i];
    rep = weld(welded, used);
  }
  auto host = [&](std::size_t i) { return on_sphere ? welded[i] : mesh.xyz[i]; };

  /* --- The saved triangles, without those that have no area left --- */
  std::vector<std::uint32_t> tris;
  std::vector<std::uint16_t> tri_surface;
  for_each_saved_triangle(
      mesh, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint16_t surface) {
        if (on_sphere) a = rep[a], b = rep[b], c = rep[c];
        if (a == b || b == c || c == a) return;
        tris.insert(tris.end(), {a, b, c});
        tri_surface.push_back(surface);
      });
  if (tris.empty()) return fail("the mesh has no polygons to make a solid of");
  std::vector<std::uint64_t> edges;
  edges.reserve(tris.size());
  for (std::size_t t = 0; t < tris.size(); t += 3)
    for (int k = 0; k < 3; k++) edges.push_back(edge_key(tris[t + k], tris[t + (k + 1) % 3]));
  std::sort(edges.begin(), edges.end());
  bool closed = true;
  for (std::uint64_t e : edges)
    if (!std::binary_search(edges.begin(), edges.end(), reversed(e))) {
      closed = false;
      break;
    }
  std::vector<std::uint64_t>().swap(edges);
  solids->closed_surface = closed;

  /* --- Points in the slicer's frame --- */
  const Frame frame = slicer_frame(mesh, on_sphere, closed);
  std::vector<double> s(points * 3, 0.0), h(points, 0.0);
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::size_t p = 0; p < points; p++) {
    if (!used[p] || (on_sphere && rep[p] != p)) continue;
    const Vec host_v{host(3 * p), host(3 * p + 1), host(3 * p + 2)};
    const Vec v = host_v - frame.origin;
    const double x[3] = {dot(v, frame.east), dot(v, frame.north), dot(v, frame.up)};
    for (int k = 0; k < 3; k++) {
      s[3 * p + k] = x[k];
      lo[k] = std::min(lo[k], x[k]);
      hi[k] = std::max(hi[k], x[k]);
    }
    // Bands follow the ground's heights: on the sphere, the distance from the centre.
    h[p] = on_sphere ? std::sqrt(dot(host_v, host_v)) : x[2];
  }
  std::vector<double>().swap(welded);

  /* --- Size and base --- */
  double scale = 1.0;
  if (options.print_size_mm > 0.0) {
    const double longer = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(longer > 0.0)) return fail("the mesh has no horizontal extent to give a print size");
    scale = options.print_size_mm / longer;
  }
  solids->scale = scale;
  solids->millimetres = options.print_size_mm > 0.0;
  double depth = 0.0;
  if (!closed) {
    depth = options.stl_base_depth;
    if (!(depth >= 0.0) && options.print_size_mm > 0.0)
      depth = (options.base_mm >= 0.0 ? options.base_mm : kDefaultBaseMm) / scale;
    if (!(depth >= 0.0)) {
      depth = (hi[2] - lo[2]) / 10.0;
      if (!(depth > 0.0)) depth = 1.0;
    }
  }
  const double shift[3] = {lo[0] + (hi[0] - lo[0]) * 0.5, lo[1] + (hi[1] - lo[1]) * 0.5,
                           lo[2] - depth};

  /* --- Parts: every triangle is one part's, or cut into pieces of the bands --- */
  struct Part {
    std::string what;
    std::vector<std::uint32_t> tris;
    double colour_sum[3] = {0, 0, 0};
    std::size_t coloured = 0;
  };
  std::vector<Part> parts;
  const int bands = split_parts ? std::max(0, options.bands) : 0;
  if (!split_parts) {
    parts.resize(1);
    parts[0].what = "terrain";
    parts[0].tris = std::move(tris);
  } else {
    std::vector<bool> sea(mesh.surface_names.size());
    for (std::size_t i = 0; i < sea.size(); i++)
      sea[i] = surface_look(mesh.surface_names[i], false, false).sea;
    const std::size_t land_parts = bands > 0 ? std::size_t(bands) : 1;
    parts.resize(1 + land_parts);
    parts[0].what = "sea";
    for (std::size_t i = 0; i < land_parts; i++)
      parts[1 + i].what =
          bands > 0 ? "band " + std::to_string(i + 1) + " of " + std::to_string(bands) : "land";
    double land_lo = HUGE_VAL, land_hi = -HUGE_VAL;
    for (std::size_t t = 0; t < tri_surface.size(); t++)
      if (!sea[tri_surface[t]])
        for (int k = 0; k < 3; k++) {
          land_lo = std::min(land_lo, h[tris[3 * t + k]]);
          land_hi = std::max(land_hi, h[tris[3 * t + k]]);
        }
    std::vector<double> level;
    for (int k = 1; k < bands; k++) level.push_back(land_lo + (land_hi - land_lo) * k / bands);
    BandCutter cutter(s, h, points, std::max(1, bands - 1));
    for (std::size_t t = 0; t < tri_surface.size(); t++) {
      const std::uint32_t *tri = &tris[3 * t];
      if (sea[tri_surface[t]]) {
        parts[0].tris.insert(parts[0].tris.end(), tri, tri + 3);
      } else if (bands <= 1) {
        parts[1].tris.insert(parts[1].tris.end(), tri, tri + 3);
      } else {
        cutter.cut(tri, level, [&](int band, const std::vector<Corner> &piece) {
          auto &out = parts[1 + std::size_t(band)].tris;
          for (std::size_t k = 1; k + 1 < piece.size(); k++)
            out.insert(out.end(), {piece[0].id, piece[k].id, piece[k + 1].id});
        });
      }
    }
  }
  std::vector<std::uint32_t>().swap(tris);

  /* --- Colours: the mean of the vertex colours the run gave each part's points --- */
  const VertexMap *rgb = first_vmap(mesh, LWVMAP_RGB);
  {
    std::vector<int> point_part(points, -1);
    for (std::size_t i = 0; i < parts.size(); i++)
      for (std::uint32_t p : parts[i].tris)
        if (p < points && point_part[p] < 0) point_part[p] = int(i);
    float value[4];
    for (std::size_t p = 0; p < points && rgb != nullptr && rgb->dim >= 3; p++) {
      if (point_part[p] < 0 || !rgb->get(std::uint32_t(p), value)) continue;
      Part &part = parts[std::size_t(point_part[p])];
      for (int c = 0; c < 3; c++) part.colour_sum[c] += value[c];
      part.coloured++;
    }
  }

  /* --- Each part a closed body --- */
  const std::size_t all = h.size();
  for (std::size_t f = 0; f < all; f++) {
    if (f >= points || used[f]) {
      for (int k = 0; k < 3; k++) {
        const double v = (s[3 * f + k] - shift[k]) * scale;
        if (!std::isfinite(static_cast<float>(v)))
          return fail("the mesh's coordinates are too large for this file");
      }
    }
  }
  std::vector<std::uint32_t> local(all, 0xFFFFFFFFu);
  for (std::size_t i = 0; i < parts.size(); i++) {
    Part &part = parts[i];
    if (part.tris.empty()) continue;
    PrintBody body;
    if (part.coloured > 0) {
      for (int c = 0; c < 3; c++) body.rgb[c] = byte_of(part.colour_sum[c] / part.coloured);
    } else if (part.what == "sea" || (i > 0 && bands <= 1)) {
      SurfaceLook look = surface_look(part.what, false, false);
      for (int c = 0; c < 3; c++) body.rgb[c] = byte_of(look.srgb[c]);
    } else {
      fallback_ramp(bands > 1 ? (double(i) - 0.5) / bands : 0.0, body.rgb);
    }
    body.name = split_parts ? colour_name(part.what, body.rgb) : part.what;

    // The outline: the edges whose reverse the part lacks. An outline that passes through a
    // point twice (sorted by their first point, two open edges in a row leave it) is split
    // there first.
    std::vector<std::uint64_t> open;
    for (int pass = 0; pass < 2; pass++) {
      std::vector<std::uint64_t> part_edges;
      part_edges.reserve(part.tris.size());
      for (std::size_t t = 0; t < part.tris.size(); t += 3)
        for (int k = 0; k < 3; k++)
          part_edges.push_back(edge_key(part.tris[t + k], part.tris[t + (k + 1) % 3]));
      std::sort(part_edges.begin(), part_edges.end());
      open.clear();
      for (std::uint64_t e : part_edges)
        if (!std::binary_search(part_edges.begin(), part_edges.end(), reversed(e)))
          open.push_back(e);
      bool pinched = false;
      for (std::size_t k = 1; k < open.size() && !pinched; k++)
        pinched = (open[k] >> 32) == (open[k - 1] >> 32);
      if (!pinched || pass == 1) break;
      split_pinched_points(part.tris, s, h);
      local.resize(h.size(), 0xFFFFFFFFu);
    }

    // Top points first, in the order the triangles meet them, then the same on the base.
    std::vector<std::uint32_t> members;
    for (std::uint32_t &p : part.tris) {
      if (local[p] == 0xFFFFFFFFu) {
        local[p] = static_cast<std::uint32_t>(members.size());
        members.push_back(p);
      }
    }
    const std::uint32_t n = static_cast<std::uint32_t>(members.size());
    auto position = [&](std::uint32_t p, bool on_base) {
      for (int k = 0; k < 3; k++)
        body.xyz.push_back(
            on_base && k == 2 ? 0.0f
                              : static_cast<float>((s[3 * std::size_t(p) + k] - shift[k]) * scale));
    };
    for (std::uint32_t p : members) position(p, false);

    auto &out = body.triangles;
    for (std::size_t t = 0; t < part.tris.size(); t += 3)
      out.insert(out.end(),
                 {local[part.tris[t]], local[part.tris[t + 1]], local[part.tris[t + 2]]});
    if (closed) {
      // The globe's parts close on the Earth's centre; the whole globe needs nothing more.
      if (!open.empty()) {
        const Vec c = Vec{0, 0, 0} - frame.origin;
        const double x[3] = {dot(c, frame.east), dot(c, frame.north), dot(c, frame.up)};
        for (int k = 0; k < 3; k++)
          body.xyz.push_back(static_cast<float>((x[k] - shift[k]) * scale));
        for (std::uint64_t e : open) {
          const std::uint32_t p = local[e >> 32], q = local[e & 0xFFFFFFFFu];
          out.insert(out.end(), {q, p, n});
        }
      }
    } else {
      // The base is the top pressed flat and turned over: it closes any outline, holes and
      // islands included, with no polygon to triangulate.
      for (std::uint32_t p : members) position(p, true);
      const std::size_t top = out.size();
      for (std::size_t t = 0; t < top; t += 3)
        out.insert(out.end(), {out[t] + n, out[t + 2] + n, out[t + 1] + n});
      for (std::uint64_t e : open) {
        const std::uint32_t p = local[e >> 32], q = local[e & 0xFFFFFFFFu];
        out.insert(out.end(), {q, p, p + n});
        out.insert(out.end(), {q, p + n, q + n});
      }
    }
    for (std::uint32_t p : members) local[p] = 0xFFFFFFFFu;
    solids->bodies.push_back(std::move(body));
  }
  if (solids->bodies.empty()) return fail("the mesh has no polygons to make a solid of");
  return true;
}

}  // namespace modeler
