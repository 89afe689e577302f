/*
 * view_mesh.h - the host's mesh as the 3D view draws it.
 *
 * view_mesh_build() copies what drawing needs out of the host's mesh once per run:
 *
 *   frame     a local frame whose origin is the centre of the mesh's bounds, x east, y up,
 *             z south (right-handed, as OpenGL looks at it). A flat map keeps the host's axes
 *             (x east, y up, z north); a cap on the globe, which lies thousands of kilometres
 *             from the host's origin, is turned so that its centre's radial direction is up
 *             and the pole's direction north. Positions are differences taken in double
 *             before they become floats: a float cannot hold a metre at 6,400 km.
 *   heights   each point's height above the lowest point along its own up direction, so that
 *             heights can be exaggerated without moving the ground;
 *   colours   the first RGB vertex map (a point without a value takes its surface's colour),
 *             the first TXUV map for a texture, and one colour per surface (sea as water);
 *   polygons  triangles (larger polygons as fans), grouped by surface;
 *   coarse    for a large mesh, coarser sets of triangles over the same points, made by vertex
 *             clustering (all points in one cell of a grid over the bounds become the cell's
 *             first point; triangles that collapse are dropped): the coarsest is drawn while
 *             the view moves, so that the software renderer keeps up, and a finer one when
 *             the mesh is still but too small on screen to show more.
 *
 * view_mesh_shape() gives the positions and smooth (area-weighted) normals for one vertical
 * exaggeration, and their bounds.
 */
#ifndef MODELER_WINDOW_VIEW_MESH_H
#define MODELER_WINDOW_VIEW_MESH_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace modeler {

struct HostMesh;

struct SurfaceGroup {
  std::string name;
  std::size_t first = 0; /* index into ViewMesh::triangles */
  std::size_t count = 0; /* indices, three per triangle */
  std::array<float, 3> rgb{};
};

struct CoarseLevel {
  int cells = 0; /* along the longest side of the bounds */
  std::vector<std::uint32_t> triangles;
  std::vector<SurfaceGroup> groups; /* first: index into these triangles */
};

struct ViewMesh {
  std::size_t points = 0;
  std::vector<float> ground;      /* 3 per point: the position with heights at x1 */
  std::vector<float> up;          /* 3 per point: the unit up direction */
  std::vector<float> height;      /* 1 per point: above the lowest point, along `up` */
  std::vector<std::uint8_t> rgba; /* 4 per point when the mesh has an RGB map, else empty;
                                     alpha 0 for a point without a value */
  std::vector<float> uv;          /* 2 per point when the mesh has a TXUV map, else empty */
  std::vector<std::uint32_t> triangles;
  std::vector<SurfaceGroup> groups;
  std::vector<CoarseLevel> coarse; /* coarsest first; none for a small mesh */
  float side = 0.0f;               /* the longest side of the bounds */
  bool geocentric = false;
  double centre[3] = {0, 0, 0}; /* the host position of the local origin */
};

// Meshes of more triangles than this get coarse levels, on grids of these many cells along
// the bounds' longest side (a level that does not halve the triangles of the next finer one
// is left out).
constexpr std::size_t kCoarseAbove = 120000;
constexpr int kCoarseCells[] = {100, 256};

ViewMesh view_mesh_build(const HostMesh *mesh);

struct ViewShape {
  std::vector<float> positions; /* 3 per point */
  std::vector<float> normals;   /* 3 per point, unit length (0 for a point on no triangle) */
  float min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
};

ViewShape view_mesh_shape(const ViewMesh &mesh, float exaggeration);

// The colour a surface is drawn in when the mesh has no vertex colours: water for a name that
// says sea, water or ocean; otherwise a land colour, one per surface in turn.
std::array<float, 3> surface_colour(const std::string &name, int land_index);

}  // namespace modeler

#endif
