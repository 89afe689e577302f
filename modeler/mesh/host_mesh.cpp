// The host's mesh edit: points, vertex-map values and polygons go into the mesh the host keeps.
#include "modeler/mesh/host_mesh.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "modeler/mesh/mesh_store.h"
#include "platform/memory_info.h"

namespace modeler {

const char *const kDefaultSurface = "Default";

namespace {

constexpr int kMaxCorners = 255; /* a polygon's corner count is kept in one byte */
constexpr int kMaxVmapDim = 4;
// Surface numbers are 16 bits wide; this limit lets them run from 0 to 65534.
constexpr std::size_t kMaxSurfaces = 0xFFFF;
constexpr std::size_t kMaxPoints = 0xFFFFFFFEu; /* corner indices are 32 bits */
// The machine is asked again after each 16 MB of growth, and must keep 64 MB besides.
constexpr std::size_t kCheckStep = std::size_t(16) << 20;
// Kept free on top of the growth, so that the mesh does not take the machine's last memory.
constexpr unsigned long long kHeadroom = 64ull << 20;

HostMesh *mesh_of(EDState state) {
  return reinterpret_cast<HostMesh *>(state);
}

// Identifiers are index + 1, so that null stays "no point".
bool point_index(const HostMesh *mesh, LWPntID id, std::uint32_t *index) {
  // The identifier is a number carried in a pointer and is never dereferenced. With 5 points, 1 to
  // 5 give indices 0 to 4, and null or 6 is refused.
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(id);
  if (v == 0 || v > mesh->point_count()) return false;
  *index = static_cast<std::uint32_t>(v - 1);
  return true;
}

// Tries the map used last before searching, since values tend to come in runs for the same map.
// last_vmap is an index because adding a map can move the elements of vmaps; for the same reason
// the returned pointer holds only until the next map is added.
VertexMap *find_vmap(HostMesh *mesh, LWID type, const char *name) {
  if (mesh->last_vmap >= 0) {
    VertexMap &last = mesh->vmaps[mesh->last_vmap];
    if (last.type == type && last.name == name) return &last;
  }
  for (std::size_t i = 0; i < mesh->vmaps.size(); i++) {
    if (mesh->vmaps[i].type == type && mesh->vmaps[i].name == name) {
      mesh->last_vmap = static_cast<int>(i);
      return &mesh->vmaps[i];
    }
  }
  return nullptr;
}

// Makes the map's array cover `point`, with NaN for the points between that have no value.
bool cover_point(VertexMap *map, std::uint32_t point, MemoryGate *gate) {
  const float none = std::numeric_limits<float>::quiet_NaN();
  if (point < map->first) {
    // Rare: a value for a point older than the map. The array is rebuilt from that point on.
    ChunkedArray<float> grown;
    // A map of dimension 2 that starts at point 10 and gets a value for point 7 needs 3 * 2 = 6
    // leading NaNs. The old values follow them, so each keeps its point once first becomes 7.
    std::size_t lead = std::size_t(map->first - point) * map->dim;
    // Old and new arrays exist side by side during the copy. A refusal here leaves the map
    // unchanged.
    if (!grown.reserve_more(lead + map->values.size(), gate)) return false;
    for (std::size_t i = 0; i < lead; i++) grown.push_back(none);
    for (std::size_t i = 0; i < map->values.size(); i++) grown.push_back(map->values[i]);
    map->values = std::move(grown);
    map->first = point;
  }
  std::size_t need = std::size_t(point - map->first) + 1;
  std::size_t have = map->covered();
  if (need <= have) return true;
  std::size_t more = (need - have) * std::size_t(map->dim);
  if (!map->values.reserve_more(more, gate)) return false;
  for (std::size_t i = 0; i < more; i++) map->values.push_back(none);
  return true;
}

/* ---- The edit's operations ----------------------------------------------------------- */

void edit_done(EDState state, EDError, int) {
  // The stand-in has no undo: what the edit added stays, whatever the error code.
  mesh_of(state)->edit_open = false;
}

LWPntID edit_add_point(EDState state, double *xyz) {
  HostMesh *mesh = mesh_of(state);
  if (!mesh->edit_open || xyz == nullptr) return nullptr;
  if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) return nullptr;
  std::size_t n = mesh->point_count();
  if (n >= kMaxPoints || !mesh->xyz.reserve_more(3, &mesh->gate)) return nullptr;
  mesh->xyz.push_back(xyz[0]);
  mesh->xyz.push_back(xyz[1]);
  mesh->xyz.push_back(xyz[2]);
  mesh->revision++;
  return reinterpret_cast<LWPntID>(static_cast<std::uintptr_t>(n + 1));
}

int edit_pnt_vmap(EDState state, LWPntID point, LWID type, const char *name, int dim,
                  float *values) {
  HostMesh *mesh = mesh_of(state);
  std::uint32_t p = 0;
  if (!mesh->edit_open || name == nullptr || values == nullptr || dim < 1 || dim > kMaxVmapDim ||
      !point_index(mesh, point, &p))
    return 0;
  // NaN marks a point without a value, and no file format takes an infinite one.
  for (int i = 0; i < dim; i++)
    if (!std::isfinite(values[i])) return 0;
  VertexMap *map = find_vmap(mesh, type, name);
  if (map == nullptr) {
    try {
      mesh->vmaps.emplace_back();
    } catch (const std::bad_alloc &) {
      mesh->gate.refused = true;
      return 0;
    }
    map = &mesh->vmaps.back();
    map->type = type;
    map->name = name;
    map->dim = dim;
    map->first = p;
    mesh->last_vmap = static_cast<int>(mesh->vmaps.size() - 1);
  }
  if (map->dim != dim || !cover_point(map, p, &mesh->gate)) return 0;
  std::size_t at = std::size_t(p - map->first) * std::size_t(dim);
  for (int i = 0; i < dim; i++) map->values[at + i] = values[i];
  mesh->revision++;
  return 1;
}

// Surface names are kept once; polygons hold a small number.
bool surface_id(HostMesh *mesh, const char *surface, std::uint16_t *id) {
  // Returns the number for a name, giving a new one at first use. That number is the name's
  // position in surface_names, so it is taken before the name is appended, and names must not be
  // removed or reordered while polygons refer to them.
  const char *name = surface != nullptr ? surface : kDefaultSurface;
  if (mesh->polygon_surfaces.size() != 0) {
    // Neighbouring polygons mostly share their surface.
    std::uint16_t last = mesh->polygon_surfaces[mesh->polygon_surfaces.size() - 1];
    if (mesh->surface_names[last] == name) {
      *id = last;
      return true;
    }
  }
  try {
    auto found = mesh->surface_ids.find(name);
    if (found != mesh->surface_ids.end()) {
      *id = found->second;
      return true;
    }
    if (mesh->surface_names.size() >= kMaxSurfaces) return false;
    *id = static_cast<std::uint16_t>(mesh->surface_names.size());
    mesh->surface_names.emplace_back(name);
    mesh->surface_ids.emplace(name, *id);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

LWPolID edit_add_poly(EDState state, LWID type, LWPolID, const char *surface, int corner_count,
                      const LWPntID *corners) {
  HostMesh *mesh = mesh_of(state);
  if (!mesh->edit_open || type != LWPOLTYPE_FACE || corners == nullptr || corner_count < 3 ||
      corner_count > kMaxCorners)
    return nullptr;
  std::uint32_t index[kMaxCorners];
  for (int i = 0; i < corner_count; i++)
    if (!point_index(mesh, corners[i], &index[i])) return nullptr;
  std::uint16_t sid = 0;
  if (!surface_id(mesh, surface, &sid) ||
      !mesh->corners.reserve_more(std::size_t(corner_count), &mesh->gate) ||
      !mesh->corner_counts.reserve_more(1, &mesh->gate) ||
      !mesh->polygon_surfaces.reserve_more(1, &mesh->gate))
    return nullptr;
  for (int i = 0; i < corner_count; i++) mesh->corners.push_back(index[i]);
  mesh->corner_counts.push_back(static_cast<std::uint8_t>(corner_count));
  mesh->polygon_surfaces.push_back(sid);
  mesh->revision++;
  return reinterpret_cast<LWPolID>(static_cast<std::uintptr_t>(mesh->polygon_count()));
}

// The type's four characters are packed with the first in the highest byte.
std::string type_text(LWID type) {
  char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
  return text;
}

}  // namespace

/* ---- Store ----------------------------------------------------------------------------- */

bool MachineMemoryGate::allow(std::size_t bytes) {
  // Asking the machine for every chunk would be slow, so one successful check grants this chunk
  // and 16 MB more. With float chunks of 128 KiB, the next 128 chunks pass without a question.
  if (bytes > granted_) {
    unsigned long long available = platform_available_memory();
    // The all-ones value is taken as an unknown amount and lets the growth go on, leaving malloc
    // to report failure.
    if (available != (unsigned long long)-1 && available < kCheckStep + kHeadroom + bytes)
      return false;
    granted_ = kCheckStep + bytes;
  }
  granted_ -= bytes;
  return true;
}

// False means the point lies outside the covered range or has a NaN component. out may already be
// partly written then, so callers should use it only after true.
bool VertexMap::get(std::uint32_t point, float *out) const {
  if (point < first || std::size_t(point - first) >= covered()) return false;
  // Values are copied one by one: a point's values can straddle two chunks.
  std::size_t at = std::size_t(point - first) * std::size_t(dim);
  for (int i = 0; i < dim; i++) {
    out[i] = values[at + i];
    if (std::isnan(out[i])) return false;
  }
  return true;
}

// Array sizes count whole chunks, used or not. The share of surface_ids is an estimate, with a
// fixed allowance for each entry and a pointer for each bucket.
MeshMemory HostMesh::memory() const {
  MeshMemory m;
  m.points = xyz.bytes();
  for (const VertexMap &map : vmaps) m.points += map.values.bytes();
  m.polygons = corners.bytes() + corner_counts.bytes() + polygon_surfaces.bytes();
  m.other = sizeof(HostMesh) + vmaps.capacity() * sizeof(VertexMap);
  for (const VertexMap &map : vmaps) m.other += map.name.capacity();
  for (const std::string &name : surface_names) m.other += sizeof(std::string) + name.capacity();
  m.other +=
      surface_ids.size() * (sizeof(std::string) + 32) + surface_ids.bucket_count() * sizeof(void *);
  return m;
}

// With several maps of one type, the one created first wins.
const VertexMap *first_vmap(const HostMesh &mesh, LWID type) {
  for (const VertexMap &map : mesh.vmaps)
    if (map.type == type) return &map;
  return nullptr;
}

/* ---- Contract -------------------------------------------------------------------------- */

HostMesh *mesh_create() {
  return new (std::nothrow) HostMesh();
}

void mesh_destroy(HostMesh *mesh) {
  delete mesh;
}

// The edit lives inside the mesh, so nothing is allocated and the caller must not free it. Only
// its done clears edit_open; until then a second begin gets null, and after it the operations
// refuse to add anything.
MeshEditOp *mesh_edit_begin(HostMesh *mesh, int, int, int) {
  if (mesh == nullptr || mesh->edit_open) return nullptr;
  MeshEditOp &op = mesh->op;
  op.state = reinterpret_cast<EDState>(mesh);
  op.layer = 1;
  op.done = edit_done;
  op.addPoint = edit_add_point;
  op.pntVMap = edit_pnt_vmap;
  op.addPoly = edit_add_poly;
  mesh->edit_open = true;
  return &op;
}

bool mesh_edit_open(const HostMesh *mesh) {
  return mesh != nullptr && mesh->edit_open;
}

bool mesh_clear(HostMesh *mesh) {
  if (mesh == nullptr || mesh->edit_open) return false;
  mesh->xyz.clear();
  mesh->vmaps.clear();
  mesh->corners.clear();
  mesh->corner_counts.clear();
  mesh->polygon_surfaces.clear();
  mesh->surface_names.clear();
  mesh->surface_ids.clear();
  mesh->texture_path.clear();
  mesh->last_vmap = -1;
  mesh->revision++;
  return true;
}

unsigned long long mesh_revision(const HostMesh *mesh) {
  return mesh == nullptr ? 0 : mesh->revision;
}

MeshSummary mesh_summary(const HostMesh *mesh) {
  MeshSummary summary;
  if (mesh == nullptr) return summary;
  summary.points = mesh->point_count();
  summary.polygons = mesh->polygon_count();
  summary.out_of_memory = mesh->gate.refused;
  std::vector<std::size_t> counts(mesh->surface_names.size(), 0);
  for (std::size_t i = 0; i < mesh->polygon_count(); i++) counts[mesh->polygon_surfaces[i]]++;
  for (std::size_t s = 0; s < counts.size(); s++)
    summary.surfaces.emplace_back(mesh->surface_names[s], counts[s]);
  for (const VertexMap &map : mesh->vmaps)
    summary.vertex_maps.push_back(type_text(map.type) + " " + map.name);
  for (std::size_t p = 0; p < mesh->point_count(); p++)
    for (int k = 0; k < 3; k++) {
      const double v = mesh->xyz[3 * p + k];
      if (p == 0 || v < summary.low[k]) summary.low[k] = v;
      if (p == 0 || v > summary.high[k]) summary.high[k] = v;
    }
  summary.origin = mesh->origin;
  return summary;
}

MeshMemory mesh_memory(const HostMesh *mesh) {
  return mesh == nullptr ? MeshMemory() : mesh->memory();
}

}  // namespace modeler
