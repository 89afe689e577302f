// A small terrain with no symmetry, built through the host's mesh edit as the plug-in builds
// one: a 6 x 6 grid, column c running east and row r north (cell corners in the plug-in's
// order, clockwise seen from above), sea in the south-west (c + r <= 2, at height 0, surface
// "sea"), flat land at 20 m, and one high corner in the north-east (c = r = 5, 600 m).
// Flat: x = 100 (c - 2.5), y = height, z = 100 (r - 2.5). On the sphere: the same area around
// 35 N 139 E, radius 6,400,000 m + height, as the geocentric mode places it.
#ifndef TESTS_MODELER_MESH_TERRAIN_FIXTURE_H
#define TESTS_MODELER_MESH_TERRAIN_FIXTURE_H

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "modeler/mesh/host_mesh.h"

namespace terrain_fixture {

struct MeshDeleter {
  void operator()(modeler::HostMesh *mesh) const { modeler::mesh_destroy(mesh); }
};
using MeshPtr = std::unique_ptr<modeler::HostMesh, MeshDeleter>;

constexpr int kSide = 6;

inline bool is_sea(int c, int r) {
  return c + r <= 2;
}

inline double height(int c, int r) {
  if (is_sea(c, r)) return 0.0;
  if (c == 5 && r == 5) return 600.0;
  if ((c == 4 && r == 5) || (c == 5 && r == 4)) return 300.0;
  return 20.0;
}

// A point whose every neighbour is flat land.
constexpr int kFlatC = 2, kFlatR = 3;

struct Options {
  bool colours = true;
  bool uv = true;
  bool sphere = false;
  bool sea_points = true;  // false: the sea has no points, the terrain has a hole
  std::string sea_name = "sea";
  std::string land_name = "land";
};

inline void position(const Options &o, int c, int r, double xyz[3]) {
  const double h = height(c, r);
  if (!o.sphere) {
    xyz[0] = 100.0 * (c - 2.5);
    xyz[1] = h;
    xyz[2] = 100.0 * (r - 2.5);
    return;
  }
  const double d2r = 0.017453292519943295;
  const double lon = (139.0 + 0.01 * c) * d2r, colat = (90.0 - 35.0 - 0.01 * r) * d2r;
  const double radius = 6400000.0 + h;
  xyz[0] = radius * std::sin(colat) * std::sin(lon);
  xyz[1] = radius * std::cos(colat);
  xyz[2] = -radius * std::sin(colat) * std::cos(lon);
}

// Display colour: blue sea, green land turning white with height.
inline void colour(int c, int r, float rgb[3]) {
  if (is_sea(c, r)) {
    rgb[0] = 0.1f, rgb[1] = 0.2f, rgb[2] = 0.8f;
    return;
  }
  const float t = static_cast<float>(height(c, r) / 600.0);
  rgb[0] = 0.2f + 0.8f * t, rgb[1] = 0.5f + 0.5f * t, rgb[2] = 0.2f + 0.8f * t;
}

inline MeshPtr build(const Options &o = Options()) {
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  LWPntID id[kSide][kSide] = {};
  for (int c = 0; c < kSide; c++)
    for (int r = 0; r < kSide; r++) {
      if (!o.sea_points && is_sea(c, r)) continue;
      double xyz[3];
      position(o, c, r, xyz);
      id[c][r] = edit->addPoint(edit->state, xyz);
      if (o.colours) {
        float rgb[3];
        colour(c, r, rgb);
        edit->pntVMap(edit->state, id[c][r], LWVMAP_RGB, "mountain color", 3, rgb);
      }
      if (o.uv) {
        float uv[2] = {c / 5.0f, r / 5.0f};
        edit->pntVMap(edit->state, id[c][r], LWVMAP_TXUV, "elevation uv", 2, uv);
      }
    }
  static const int dc[4] = {0, 0, 1, 1}, dr[4] = {0, 1, 1, 0};
  for (int c = 0; c + 1 < kSide; c++)
    for (int r = 0; r + 1 < kSide; r++) {
      LWPntID corners[4];
      bool all_sea = true, present = true;
      for (int i = 0; i < 4; i++) {
        corners[i] = id[c + dc[i]][r + dr[i]];
        present = present && corners[i] != nullptr;
        all_sea = all_sea && is_sea(c + dc[i], r + dr[i]);
      }
      if (!present) continue;
      const std::string &surface = all_sea ? o.sea_name : o.land_name;
      edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, surface.c_str(), 4, corners);
    }
  edit->done(edit->state, EDERR_NONE, 0);
  return mesh;
}

}  // namespace terrain_fixture

#endif
