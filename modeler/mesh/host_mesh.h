/*
 * host_mesh.h - the mesh the host stand-in keeps, and the mesh edit it gives commands.
 *
 * A command's mesh edit adds points, per-point vertex-map values and polygons with surface
 * names to the host's own mesh; what was added stays after the edit is done, and later edits
 * add to it, as in the host. The mesh can be saved in standard formats, chosen by extension.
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

/* Saves by extension (.obj with its .mtl, .glb). On failure returns false with a reason, and
 * leaves any file that was already at the path untouched. */
bool mesh_save(const HostMesh *mesh, const std::string &path, std::string *error);

}  // namespace modeler

#endif
