/*
 * mesh_frame.h - the host's mesh as the saved files see it (private to modeler/mesh, but for
 * the 3D view's triangles, which turn the same way).
 *
 * The host's frame is left-handed: x east, y up, z north on a terrain, and a polygon's front
 * is the side its corners run clockwise seen from. Every saved file is right-handed with
 * counter-clockwise fronts:
 *
 *   OBJ, .glb  x east, y up, north towards -z: z is negated;
 *   .stl       x east, y north, z up (a slicer's bed): see save_stl.cpp.
 *
 * Either way the handedness flips, so every polygon is listed in reverse. The helpers below
 * give the reversed fan triangles and the smooth vertex normals in the OBJ/glTF frame.
 */
#ifndef MODELER_MESH_MESH_FRAME_H
#define MODELER_MESH_MESH_FRAME_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modeler/mesh/mesh_store.h"

namespace modeler {

// Calls triangle(a, b, c, surface) for every triangle of the mesh: a polygon of n corners is
// the fan of its first corner, each triangle counter-clockwise in the saved frames.
template <class Triangle>
void for_each_saved_triangle(const HostMesh &mesh, Triangle triangle) {
  std::size_t corner = 0;
  for (std::size_t f = 0; f < mesh.polygon_count(); f++) {
    int n = mesh.corner_counts[f];
    std::uint16_t surface = mesh.polygon_surfaces[f];
    for (int k = 1; k + 1 < n; k++)
      triangle(mesh.corners[corner], mesh.corners[corner + k + 1], mesh.corners[corner + k],
               surface);
    corner += static_cast<std::size_t>(n);
  }
}

// The centre of the points' bounds in the host's frame; zeros for a mesh without points.
void mesh_centre(const HostMesh &mesh, double centre[3]);

// One unit normal per point in the OBJ/glTF frame: the area-weighted mean of the normals of
// the triangles around it, so that a terrain is shaded smooth whatever its coordinate mode.
// A point on no triangle (or whose triangles cancel) gets +y, the terrain's up.
std::vector<float> smooth_normals(const HostMesh &mesh);

}  // namespace modeler

#endif
