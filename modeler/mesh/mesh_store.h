/*
 * mesh_store.h - how the host's mesh is held in memory (private to modeler/mesh).
 *
 * Compact on purpose, so that a 512 x 512 terrain costs a few tens of bytes per point:
 *   points      three doubles each; a point's identifier is its index + 1;
 *   vertex maps one flat float array per map (type and name), from the first point that got a
 *               value on; a point without a value holds NaN;
 *   polygons    one flat array of corner indices, plus a corner count and a surface number per
 *               polygon; surface names are kept once each.
 */
#ifndef MODELER_MESH_MESH_STORE_H
#define MODELER_MESH_MESH_STORE_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "modeler/mesh/chunked_array.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/mesh/mesh_origin.h"

namespace modeler {

// The name polygons without a surface are shown and saved under, as in the host.
extern const char *const kDefaultSurface;

struct VertexMap {
  LWID type = 0;
  std::string name;
  int dim = 0;
  std::uint32_t first = 0;    /* index of the first point the array covers */
  ChunkedArray<float> values; /* dim floats per point from `first` on */

  std::size_t covered() const { return dim == 0 ? 0 : values.size() / std::size_t(dim); }
  // Copies the point's dim values into out; false when the point has none.
  bool get(std::uint32_t point, float *out) const;
};

// Asks the machine for room each time the mesh has grown by a step, and keeps some headroom
// besides, so that a mesh never drives the process into the out-of-memory killer.
class MachineMemoryGate : public MemoryGate {
 public:
  bool allow(std::size_t bytes) override;

 private:
  std::size_t granted_ = 0; /* bytes that may still be taken before asking again */
};

struct HostMesh {
  MeshEditOp op{};
  bool edit_open = false;

  ChunkedArray<double> xyz; /* 3 per point */
  std::vector<VertexMap> vmaps;
  ChunkedArray<std::uint32_t> corners;
  ChunkedArray<std::uint8_t> corner_counts;     /* one per polygon */
  ChunkedArray<std::uint16_t> polygon_surfaces; /* index into surface_names */
  std::vector<std::string> surface_names;
  std::unordered_map<std::string, std::uint16_t> surface_ids;

  std::string texture_path; /* the runs' texture image; empty: none */
  MeshSaveOptions save_options;
  MeshOrigin origin; /* the last run's report; unknown until one came */

  MachineMemoryGate gate;
  int last_vmap = -1;              /* the map of the last pntVMap call */
  unsigned long long revision = 0; /* counts every change: see mesh_revision() */

  std::size_t point_count() const { return xyz.size() / 3; }
  std::size_t polygon_count() const { return corner_counts.size(); }
  MeshMemory memory() const;
};

// The first map of a type in creation order, or null.
const VertexMap *first_vmap(const HostMesh &mesh, LWID type);

}  // namespace modeler

#endif
