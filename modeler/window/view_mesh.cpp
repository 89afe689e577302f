// What the 3D view draws, taken from the host's mesh once per run.
#include "modeler/window/view_mesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "modeler/mesh/mesh_frame.h"
#include "modeler/mesh/mesh_store.h"

namespace modeler {

namespace {

using Vec = std::array<double, 3>;

double dot(const Vec &a, const Vec &b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Cross product as the formula reads; in the host's left-handed frame up x north is east.
Vec cross(const Vec &a, const Vec &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A zero vector comes back as zero instead of dividing by zero.
Vec unit(const Vec &v) {
  const double n = std::sqrt(dot(v, v));
  return n > 0 ? Vec{v[0] / n, v[1] / n, v[2] / n} : Vec{0, 0, 0};
}

// North: the pole's direction (the host's +y) along the ground; at a pole, the host's +z.
Vec north_of(const Vec &up) {
  // `up` must have unit length: subtracting its share of the axis leaves the part lying in the
  // ground plane. At a pole nothing is left of the y axis, its squared length fails the test
  // below, and the z axis takes over.
  for (const Vec &axis : {Vec{0, 1, 0}, Vec{0, 0, 1}}) {
    const double k = dot(axis, up);
    const Vec n = {axis[0] - k * up[0], axis[1] - k * up[1], axis[2] - k * up[2]};
    if (dot(n, n) > 1e-12) return unit(n);
  }
  return {0, 0, 1};
}

std::string lower(std::string s) {
  // `tolower` is undefined for negative values, which a plain `char` above 127 may have.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::uint8_t to_byte(float v) {
  // Written as a negation so that NaN gives 0 too. In range the value is rounded: 0.5 gives 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// Vertex clustering on a grid of `cells` along the longest side of the ground's bounds.
CoarseLevel coarsen(const ViewMesh &view, const float lo[3], int cells) {
  CoarseLevel level;
  level.cells = cells;
  const std::size_t n = view.points;
  const float per_cell = view.side / static_cast<float>(cells);
  std::uint64_t count[3];
  // A point on the far edge divides to exactly `cells`, hence one cell more. The cap of 2048 cells
  // per axis keeps the combined key within 33 bits.
  for (int k = 0; k < 3; k++) count[k] = std::min<std::uint64_t>(cells, 2047) + 1;
  const auto cell_of = [&](std::size_t i) {
    std::uint64_t key = 0;
    for (int k = 0; k < 3; k++) {
      const auto c = static_cast<std::uint64_t>((view.ground[3 * i + k] - lo[k]) / per_cell);
      // The key is a mixed-radix number over x, y and z. With counts 65, 1 and 65, cell (2, 0, 3)
      // gives (2 * 1 + 0) * 65 + 3 = 133.
      key = key * count[k] + std::min<std::uint64_t>(c, count[k] - 1);
    }
    return key;
  };
  std::vector<std::uint32_t> cluster(n);
  // A terrain is thin: its cells, one layer or a few high, fit a table, which is much faster
  // than hashing them.
  std::uint64_t layers = 1;
  for (std::size_t i = 0; i < n; i++)
    layers = std::max<std::uint64_t>(
        layers, static_cast<std::uint64_t>((view.ground[3 * i + 1] - lo[1]) / per_cell) + 1);
  // The limit is 4,194,304 entries of four bytes, 16 MiB.
  if (layers * count[0] * count[2] <= (std::uint64_t(1) << 22)) {
    // `cell_of` sees `count` by reference, so this must come before its first call; the keys then
    // stay inside the smaller table.
    count[1] = layers;
    std::vector<std::uint32_t> first(static_cast<std::size_t>(count[0] * count[1] * count[2]),
                                     UINT32_MAX);
    for (std::size_t i = 0; i < n; i++) {
      std::uint32_t &f = first[static_cast<std::size_t>(cell_of(i))];
      // The first point met in a cell stands for all of its points, in the hashed branch too. As
      // it is a point of the full mesh, coarse triangles index the same vertex arrays and need
      // none of their own.
      if (f == UINT32_MAX) f = static_cast<std::uint32_t>(i);
      cluster[i] = f;
    }
  } else {
    std::unordered_map<std::uint64_t, std::uint32_t> first;
    first.reserve(static_cast<std::size_t>(cells) * cells * 2);
    for (std::size_t i = 0; i < n; i++)
      cluster[i] = first.emplace(cell_of(i), static_cast<std::uint32_t>(i)).first->second;
  }
  for (const SurfaceGroup &g : view.groups) {
    SurfaceGroup coarse = g;
    coarse.first = level.triangles.size();
    for (std::size_t t = g.first; t + 2 < g.first + g.count; t += 3) {
      const std::uint32_t a = cluster[view.triangles[t]], b = cluster[view.triangles[t + 1]],
                          c = cluster[view.triangles[t + 2]];
      // Two corners in one cell leave a line or a point, which covers no area.
      if (a == b || b == c || a == c) continue;
      level.triangles.insert(level.triangles.end(), {a, b, c});
    }
    // A group whose triangles all collapsed is kept with count 0, so the groups of a level match
    // those of the view one to one.
    coarse.count = level.triangles.size() - coarse.first;
    level.groups.push_back(coarse);
  }
  return level;
}

}  // namespace

// The name is searched for the words in any letter case, so "North Sea" is blue whatever its
// `land_index`.
std::array<float, 3> surface_colour(const std::string &name, int land_index) {
  const std::string n = lower(name);
  if (n.find("sea") != std::string::npos || n.find("water") != std::string::npos ||
      n.find("ocean") != std::string::npos)
    return {0.17f, 0.40f, 0.68f};
  static const std::array<float, 3> kLand[] = {
      {0.56f, 0.62f, 0.40f}, {0.70f, 0.58f, 0.42f}, {0.62f, 0.62f, 0.60f}, {0.48f, 0.55f, 0.36f}};
  // The land colours repeat: index 5 gives the second one.
  return kLand[static_cast<std::size_t>(land_index) % (sizeof kLand / sizeof kLand[0])];
}

// A null or empty mesh gives a view with no points. Otherwise the steps build on each other: the
// bounds decide the local frame, the frame gives the points, and the coarse levels need both the
// finished points and the sorted triangles.
ViewMesh view_mesh_build(const HostMesh *host) {
  ViewMesh view;
  if (host == nullptr) return view;
  const HostMesh &mesh = *host;
  const std::size_t n = mesh.point_count();
  view.points = n;
  if (n == 0) return view;

  /* --- Bounds, and which way is up --- */
  Vec lo = {mesh.xyz[0], mesh.xyz[1], mesh.xyz[2]}, hi = lo;
  for (std::size_t i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      lo[k] = std::min(lo[k], mesh.xyz[3 * i + k]);
      hi[k] = std::max(hi[k], mesh.xyz[3 * i + k]);
    }
  const Vec centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  // A cap on the globe: every point nearly equally far from the origin, and the origin far
  // outside the points. Its up is the mean of the points' radial directions.
  double nearest = std::numeric_limits<double>::infinity(), farthest = 0;
  // Summing unit directions gives a length near `n` when the points lie on one side of the origin,
  // and near 0 when they surround it.
  Vec radial = {0, 0, 0};
  for (std::size_t i = 0; i < n; i++) {
    const Vec p = {mesh.xyz[3 * i], mesh.xyz[3 * i + 1], mesh.xyz[3 * i + 2]};
    const double r = std::sqrt(dot(p, p));
    nearest = std::min(nearest, r);
    farthest = std::max(farthest, r);
    if (r > 0)
      for (int k = 0; k < 3; k++) radial[k] += p[k] / r;
  }
  const Vec mean_up = unit(radial);
  // Relief of 9 km on a radius of 6371 km is a spread of about 0.14 percent, well under the 5
  // percent allowed. A whole sphere passes that test as well, but its directions cancel out, so
  // the last condition rejects it.
  view.geocentric = nearest > 0 && farthest - nearest < 0.05 * farthest &&
                    std::sqrt(dot(radial, radial)) > 0.5 * static_cast<double>(n);
  const Vec up = view.geocentric ? mean_up : Vec{0, 1, 0};
  const Vec north = view.geocentric ? north_of(up) : Vec{0, 0, 1};
  // For a flat mesh this is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), the host's +x.
  const Vec east = cross(up, north);
  for (int k = 0; k < 3; k++) view.centre[k] = centre[k];
  // The third coordinate points south, which turns the left-handed frame into a right-handed one.
  // On a flat mesh the offset (3, 5, 7) becomes (3, 5, -7).
  auto local = [&](const Vec &v) { return Vec{dot(v, east), dot(v, up), -dot(v, north)}; };

  /* --- Points, heights --- */
  view.ground.resize(3 * n);
  view.up.resize(3 * n);
  view.height.resize(n);
  std::vector<double> level(n);
  double lowest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; i++) {
    const Vec p = {mesh.xyz[3 * i], mesh.xyz[3 * i + 1], mesh.xyz[3 * i + 2]};
    // The centre is subtracted in double precision before the values are narrowed: near 6,371,000
    // neighbouring floats are 0.5 apart, which would make fine relief step.
    const Vec d = local({p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]});
    const Vec u = view.geocentric ? local(unit(p)) : Vec{0, 1, 0};
    for (int k = 0; k < 3; k++) {
      view.ground[3 * i + k] = static_cast<float>(d[k]);
      view.up[3 * i + k] = static_cast<float>(u[k]);
    }
    level[i] = view.geocentric ? std::sqrt(dot(p, p)) : p[1];
    lowest = std::min(lowest, level[i]);
  }
  // A second pass, since the lowest level is known only after all points. Heights therefore start
  // at 0, and exaggeration leaves the lowest point where it is.
  for (std::size_t i = 0; i < n; i++) view.height[i] = static_cast<float>(level[i] - lowest);

  /* --- Vertex maps --- */
  if (const VertexMap *rgb = first_vmap(mesh, LWVMAP_RGB); rgb != nullptr && rgb->dim >= 3) {
    // Alpha records whether a point has a colour: it stays 0 where the map has no entry or a
    // component is not finite, and becomes 255 otherwise.
    view.rgba.assign(4 * n, 0);
    float v[4];
    for (std::size_t i = 0; i < n; i++) {
      if (!rgb->get(static_cast<std::uint32_t>(i), v)) continue;
      if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) continue;
      for (int k = 0; k < 3; k++) view.rgba[4 * i + k] = to_byte(v[k]);
      view.rgba[4 * i + 3] = 255;
    }
  }
  if (const VertexMap *txuv = first_vmap(mesh, LWVMAP_TXUV); txuv != nullptr && txuv->dim >= 2) {
    view.uv.assign(2 * n, 0.0f);
    float v[4];
    for (std::size_t i = 0; i < n; i++) {
      if (!txuv->get(static_cast<std::uint32_t>(i), v)) continue;
      view.uv[2 * i] = std::isfinite(v[0]) ? v[0] : 0.0f;
      view.uv[2 * i + 1] = std::isfinite(v[1]) ? v[1] : 0.0f;
    }
  }

  /* --- Triangles, by surface --- */
  const std::size_t polygons = mesh.polygon_count();
  const std::size_t surfaces = mesh.surface_names.size();
  // The extra last slot collects polygons whose surface number has no name; they are drawn as
  // `kDefaultSurface`.
  std::vector<std::size_t> per_surface(surfaces + 1, 0);
  for (std::size_t p = 0; p < polygons; p++) {
    const std::size_t s = std::min<std::size_t>(mesh.polygon_surfaces[p], surfaces);
    const int corners = mesh.corner_counts[p];
    // A polygon of k corners splits into k - 2 triangles, so a pentagon takes 9 indices. Points
    // and lines take none.
    if (corners >= 3) per_surface[s] += 3 * static_cast<std::size_t>(corners - 2);
  }
  std::vector<std::size_t> at(surfaces + 1, 0);
  std::size_t total = 0;
  int land = 0;
  for (std::size_t s = 0; s <= surfaces; s++) {
    // Each surface's start is the sum of the counts before it: counts of 6, 0 and 9 give starts 0,
    // 6 and 6 and a total of 15.
    at[s] = total;
    if (per_surface[s] == 0) continue;
    SurfaceGroup g;
    g.name = s < surfaces ? mesh.surface_names[s] : kDefaultSurface;
    g.first = total;
    g.count = per_surface[s];
    g.rgb = surface_colour(g.name, land);
    // Sea surfaces do not use up a land index, so the land surfaces run through the palette
    // without gaps.
    if (g.rgb != surface_colour("sea", 0)) land++;
    view.groups.push_back(g);
    total += per_surface[s];
  }
  view.triangles.resize(total);
  // The host's frame is left-handed and the local one right-handed: the corners' order turns
  // too, as in the saved files, so that a face keeps facing the same side.
  for_each_saved_triangle(
      mesh, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint16_t surface) {
        // The start now serves as the surface's write position. The triangles delivered here must
        // match the counts made above, with the same clamping of the surface number, or one
        // surface would run into the next.
        std::size_t &w = at[std::min<std::size_t>(surface, surfaces)];
        view.triangles[w++] = a;
        view.triangles[w++] = b;
        view.triangles[w++] = c;
      });
  /* --- Coarse levels, finest first so that each can be checked against the next finer --- */
  float low[3], high[3];
  for (int k = 0; k < 3; k++) low[k] = high[k] = view.ground[k];
  for (std::size_t i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      low[k] = std::min(low[k], view.ground[3 * i + k]);
      high[k] = std::max(high[k], view.ground[3 * i + k]);
    }
  view.side = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  // A side of zero would make the cell size zero and `coarsen` divide by it.
  if (view.triangles.size() / 3 > kCoarseAbove && view.side > 0.0f) {
    std::size_t finer = view.triangles.size();
    for (int i = static_cast<int>(sizeof kCoarseCells / sizeof kCoarseCells[0]) - 1; i >= 0; i--) {
      CoarseLevel level = coarsen(view, low, kCoarseCells[i]);
      // A level must at least halve the last one kept. From 1,000,000 triangles, a level of
      // 600,000 is dropped and one of 400,000 kept; the next may then have at most 200,000.
      if (level.triangles.size() * 2 > finer) continue;
      finer = level.triangles.size();
      // Inserting at the front undoes the backward loop: the kept levels stand in the order of
      // `kCoarseCells`.
      view.coarse.insert(view.coarse.begin(), std::move(level));
    }
  }
  return view;
}

ViewShape view_mesh_shape(const ViewMesh &mesh, float exaggeration) {
  ViewShape shape;
  const std::size_t n = mesh.points;
  shape.positions.resize(3 * n);
  shape.normals.assign(3 * n, 0.0f);
  // `ground` already holds the true height once, so just the excess is added. At exaggeration 3 a
  // point 100 above the lowest gets 200 more; at 1 nothing moves.
  const float lift = exaggeration - 1.0f;
  for (std::size_t i = 0; i < 3 * n; i++)
    shape.positions[i] = mesh.ground[i] + lift * mesh.height[i / 3] * mesh.up[i];
  for (int k = 0; k < 3; k++) {
    // A mesh without points gets a box of zeros instead of a read past the empty array.
    shape.min[k] = n > 0 ? shape.positions[k] : 0.0f;
    shape.max[k] = shape.min[k];
  }
  for (std::size_t i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      shape.min[k] = std::min(shape.min[k], shape.positions[3 * i + k]);
      shape.max[k] = std::max(shape.max[k], shape.positions[3 * i + k]);
    }

  /* --- Smooth normals: each corner takes its face's normal, weighted by the face's area --- */
  const float *p = shape.positions.data();
  float *nrm = shape.normals.data();
  // The normals come from the full triangles, not from a coarse level, so they keep the detail of
  // the whole mesh.
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a >= n || b >= n || c >= n) continue;
    const float u[3] = {p[3 * b] - p[3 * a], p[3 * b + 1] - p[3 * a + 1],
                        p[3 * b + 2] - p[3 * a + 2]};
    const float v[3] = {p[3 * c] - p[3 * a], p[3 * c + 1] - p[3 * a + 1],
                        p[3 * c + 2] - p[3 * a + 2]};
    // The cross product's length is twice the face's area, so adding it without normalizing is
    // what does the weighting. Legs of 2 and 2 at a right angle give length 4 for an area of 2.
    const float f[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                        u[0] * v[1] - u[1] * v[0]};
    for (std::uint32_t corner : {a, b, c})
      for (int k = 0; k < 3; k++) nrm[3 * corner + k] += f[k];
  }
  for (std::size_t i = 0; i < n; i++) {
    float *q = nrm + 3 * i;
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    // A point of no face, or one whose faces cancel out, has length 0; dividing would give NaN. It
    // gets a zero normal, as does a sum that overflowed.
    if (len > 0.0f && std::isfinite(len))
      for (int k = 0; k < 3; k++) q[k] /= len;
    else
      q[0] = q[1] = q[2] = 0.0f;
  }
  return shape;
}

}  // namespace modeler
