/*
 * host_mesh.h - the mesh the host stand-in keeps, and the mesh edit it gives commands.
 *
 * A command's mesh edit adds points, per-point vertex-map values and polygons with surface
 * names to the host's own mesh; what was added stays after the edit is done, and later edits
 * add to it, as in the host. The mesh can be saved in standard formats, chosen by extension.
 *
 * The edit's operations answer as the host does: addPoint gives an identifier, or null for a
 * point it cannot take (coordinates not finite, no memory left); pntVMap gives 1, or 0 for a
 * value it refuses (unknown point, a value not finite, a map of that type and name with
 * another dimension);
 * addPoly takes "FACE" polygons of 3 to 255 known points and gives null for anything else.
 * A null surface name is the surface "Default". done ends the edit; the stand-in has no undo,
 * so what the edit added stays whatever error code done is given.
 *
 *   HostMesh *mesh = mesh_create();
 *   MeshEditOp *edit = mesh_edit_begin(mesh, 0, 0, 1);
 *   double xyz[3] = {0, 0, 0};
 *   LWPntID p = edit->addPoint(edit->state, xyz);
 *   ...
 *   edit->done(edit->state, EDERR_NONE, 0);
 *   mesh_save(mesh, "terrain.glb", &error);
 */
#ifndef MODELER_MESH_HOST_MESH_H
#define MODELER_MESH_HOST_MESH_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "orogena/host/lw_host.h"

namespace modeler {

struct HostMesh; /* opaque */

HostMesh *mesh_create();
void mesh_destroy(HostMesh *mesh);

/* The host's editBegin: null when an edit is already open. The returned edit stays valid
 * until its done is called. */
MeshEditOp *mesh_edit_begin(HostMesh *mesh, int point_buffer, int polygon_buffer,
                            int selection_mode);
bool mesh_edit_open(const HostMesh *mesh);

struct MeshSummary {
  std::size_t points = 0;
  std::size_t polygons = 0;
  std::vector<std::pair<std::string, std::size_t>> surfaces; /* name, polygon count */
  std::vector<std::string> vertex_maps;                      /* "RGB  name", "TXUV name" */
};
MeshSummary mesh_summary(const HostMesh *mesh);

/* Bytes the mesh holds in memory: for its points (positions and vertex maps), for its
 * polygons (corners, counts, surface numbers), and for the rest (names, tables). */
struct MeshMemory {
  std::size_t points = 0;
  std::size_t polygons = 0;
  std::size_t other = 0;
  std::size_t total() const { return points + polygons + other; }
};
MeshMemory mesh_memory(const HostMesh *mesh);

/* Saves by extension, in any letter case:
 *   .obj  Wavefront OBJ and its material library beside it (same name, .mtl): positions, the
 *         first TXUV map as texture coordinates, the first RGB map as vertex colours
 *         ("v x y z r g b"), one material per surface, faces in the corners' own order;
 *   .glb  binary glTF 2.0: POSITION, COLOR_0 and TEXCOORD_0 from the same maps (v turned to
 *         glTF's top-down convention), one triangle primitive and one material per surface;
 *         the host's left-handed frame turned into glTF's right-handed one (z negated, each
 *         triangle's corners reversed), so that a map is not mirrored.
 * OBJ coordinates are written as the mesh holds them. Each file is written beside its final name
 * and renamed over it only when complete. On failure returns false with a reason, and leaves
 * any file that was already at the path untouched. */
bool mesh_save(const HostMesh *mesh, const std::string &path, std::string *error);

/* Whether mesh_save knows the format PATH's extension names, so that a front can refuse a
 * save path before any work is done. */
bool mesh_save_format_known(const std::string &path);

/* The extensions mesh_save takes, for messages: ".obj, .glb". */
const char *mesh_save_formats();

}  // namespace modeler

#endif
