/*
 * print_solid.h - the host's mesh as solids a slicer prints (private to modeler/mesh).
 *
 * Both print formats start here: the .stl takes one body, the .3mf one body per part. Each
 * body is closed, with its faces counter-clockwise seen from outside, in the slicer's frame
 * (x east, y north, z up), standing on z = 0 and centred on x and y:
 *
 *   - a terrain with an outline: its top, walls straight down from its open edges and a flat
 *     base (the top pressed onto z = 0 and turned over), which closes any outline, holes and
 *     islands included;
 *   - a terrain that closes on itself (the whole globe): the surface alone; parts of it are
 *     closed by walls from their outlines to the Earth's centre instead.
 *
 * A terrain on the Earth's sphere is turned so that the up of its middle is z; points that
 * coincide there (the seam of a whole turn of longitude) or lie on the Earth's axis on the same
 * side (a pole) become one point, and the triangles that then have no area are left out, so
 * that a slicer meets no degenerate facet.
 *
 * Parts (split_parts): the sea (polygons of the surface "sea", in any letter case) and the
 * land (every other polygon); with bands > 0 the land is cut along the contours of its heights
 * into that many bands of equal height. Neighbouring bodies share their walls exactly, so
 * they fit together without overlap or gap.
 */
#ifndef MODELER_MESH_PRINT_SOLID_H
#define MODELER_MESH_PRINT_SOLID_H

#include <cstdint>
#include <string>
#include <vector>

#include "modeler/mesh/host_mesh.h"

namespace modeler {

struct PrintBody {
  std::string name;  // "sea", "land", "band 2 of 4, 812 to 1624 m"
  std::uint8_t rgb[3] = {255, 255, 255};
  std::vector<float> xyz;                // 3 per vertex
  std::vector<std::uint32_t> triangles;  // 3 per triangle, counter-clockwise outside
};

struct PrintSolids {
  std::vector<PrintBody> bodies;  // never empty on success
  bool millimetres = false;       // false: the mesh's own units (metres)
  bool closed_surface = false;    // the terrain closed on itself: no walls, no base
  double scale = 1.0;             // file units per mesh unit
};

// False with "cannot save PATH: reason" when the mesh has no polygons, the settings do not
// fit it, or a coordinate would not fit a float. May throw std::bad_alloc.
bool make_print_solids(const HostMesh &mesh, const MeshSaveOptions &options, bool split_parts,
                       const std::string &path, PrintSolids *solids, std::string *error);

}  // namespace modeler

#endif
