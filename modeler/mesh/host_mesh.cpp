// Placeholder until the host's mesh lands: no edit can begin, nothing can be saved.
#include "modeler/mesh/host_mesh.h"

namespace modeler {
struct HostMesh {};
HostMesh *mesh_create() { return new HostMesh(); }
void mesh_destroy(HostMesh *mesh) { delete mesh; }
MeshEditOp *mesh_edit_begin(HostMesh *, int, int, int) { return nullptr; }
bool mesh_edit_open(const HostMesh *) { return false; }
MeshSummary mesh_summary(const HostMesh *) { return MeshSummary(); }
bool mesh_save(const HostMesh *, const std::string &, std::string *error) {
  if (error != nullptr) *error = "saving is not available yet";
  return false;
}
}  // namespace modeler
