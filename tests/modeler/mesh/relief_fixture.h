// Terrains large enough to print, built through the host's mesh edit as the plug-in builds
// them (cells' corners south-west, north-west, north-east, south-east; column c east, row r
// north; sea polygons where every corner is sea, with vertex colours):
//   flat()   cols x rows points 1 km apart, hills rising to the north-east, sea in the
//            south-west corner at height 0 (and, pinched, two sea cells beyond it that meet
//            it and each other only at corners);
//   sphere() the geocentric mode's grid over an area given by its bounds: a radius of
//            6,400 km plus the height, the heights differing from column to column so that the
//            points of a pole do not coincide.
#ifndef TESTS_MODELER_MESH_RELIEF_FIXTURE_H
#define TESTS_MODELER_MESH_RELIEF_FIXTURE_H

#include <cmath>
#include <vector>

#include "tests/modeler/mesh/terrain_fixture.h"

namespace relief_fixture {

using terrain_fixture::MeshPtr;

inline bool flat_sea(int c, int r) {
  return c + r < 6;
}

inline double flat_height(int c, int r) {
  if (flat_sea(c, r)) return 0.0;
  return 60.0 * (c + r) + 300.0 * std::sin(0.5 * c) * std::cos(0.4 * r) + 400.0;
}

template <class Position, class Height, class Sea>
MeshPtr build_grid(int cols, int rows, Position position, Height height, Sea sea) {
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  std::vector<LWPntID> id(static_cast<std::size_t>(cols * rows));
  for (int c = 0; c < cols; c++)
    for (int r = 0; r < rows; r++) {
      double xyz[3];
      position(c, r, xyz);
      LWPntID p = edit->addPoint(edit->state, xyz);
      id[static_cast<std::size_t>(c * rows + r)] = p;
      const float t = static_cast<float>(height(c, r) / 2000.0);
      float rgb[3] = {0.2f + 0.7f * t, 0.6f - 0.2f * t, 0.2f + 0.3f * t};
      if (sea(c, r)) rgb[0] = 0.1f, rgb[1] = 0.2f, rgb[2] = 0.8f;
      edit->pntVMap(edit->state, p, LWVMAP_RGB, "mountain color", 3, rgb);
    }
  static const int dc[4] = {0, 0, 1, 1}, dr[4] = {0, 1, 1, 0};
  for (int c = 0; c + 1 < cols; c++)
    for (int r = 0; r + 1 < rows; r++) {
      LWPntID corners[4];
      bool all_sea = true;
      for (int i = 0; i < 4; i++) {
        corners[i] = id[static_cast<std::size_t>((c + dc[i]) * rows + r + dr[i])];
        all_sea = all_sea && sea(c + dc[i], r + dr[i]);
      }
      edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, all_sea ? "sea" : "land", 4, corners);
    }
  edit->done(edit->state, EDERR_NONE, 0);
  return mesh;
}

// With `pinched`, two more sea cells that touch the rest of the sea only at a corner.
inline bool pinched_sea(int c, int r) {
  return flat_sea(c, r) || (c >= 9 && c <= 10 && r >= 3 && r <= 4) ||
         (c >= 10 && c <= 11 && r >= 4 && r <= 5);
}

inline MeshPtr flat(int cols = 40, int rows = 30, bool pinched = false) {
  auto sea = [pinched](int c, int r) { return pinched ? pinched_sea(c, r) : flat_sea(c, r); };
  auto height = [sea](int c, int r) { return sea(c, r) ? 0.0 : flat_height(c, r); };
  return build_grid(
      cols, rows,
      [&](int c, int r, double xyz[3]) {
        xyz[0] = 1000.0 * (c - (cols - 1) * 0.5);
        xyz[1] = height(c, r);
        xyz[2] = 1000.0 * (r - (rows - 1) * 0.5);
      },
      height, sea);
}

inline double sphere_height(int c, int r) {
  return 300.0 + 200.0 * ((c * 7 + r * 3) % 5);
}

// Bounds in degrees, as the panel gives them: longitudes west and east, colatitudes of the
// south and north edges (0 at the North Pole).
inline MeshPtr sphere(double west, double east, double south_colat, double north_colat, int cols,
                      int rows) {
  const double d2r = 0.017453292519943295;
  const double dlon = (east - west) / (cols - 1), dcolat = (north_colat - south_colat) / (rows - 1);
  return build_grid(
      cols, rows,
      [&](int c, int r, double xyz[3]) {
        const double phi = (c * dlon + west) * d2r, theta = (r * dcolat + south_colat) * d2r;
        const double radius = sphere_height(c, r) + 6400000.0;
        xyz[0] = radius * std::sin(theta) * std::sin(phi);
        xyz[1] = radius * std::cos(theta);
        xyz[2] = -radius * std::sin(theta) * std::cos(phi);
      },
      sphere_height, [](int, int) { return false; });
}

}  // namespace relief_fixture

#endif
