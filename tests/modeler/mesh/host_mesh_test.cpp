// The host's mesh: its edit, what it keeps, and the files it saves.
#include "modeler/mesh/host_mesh.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/memory_info.h"
#include "tests/modeler/mesh/gltf_data.h"
#include "tests/support/files.h"
#include "tests/support/limits.h"
#include "tests/support/temp_dir.h"

using modeler::HostMesh;

namespace {

using test_support::TempDir;

// Gives a mesh from mesh_create one owner, so mesh_destroy also runs when a failed ASSERT leaves
// the test early.
struct MeshDeleter {
  void operator()(HostMesh *mesh) const { modeler::mesh_destroy(mesh); }
};
using MeshPtr = std::unique_ptr<HostMesh, MeshDeleter>;

// Passes on the edit's answer unchanged: a null result means the point was refused, which the
// tests of ended edits rely on.
LWPntID add_point(MeshEditOp *edit, double x, double y, double z) {
  double xyz[3] = {x, y, z};
  return edit->addPoint(edit->state, xyz);
}

// Every call uses the same map name and three values, so all colours land in a single map. The
// edit's answer is dropped here; tests of refusals call pntVMap directly.
void set_rgb(MeshEditOp *edit, LWPntID p, float r, float g, float b) {
  float v[3] = {r, g, b};
  edit->pntVMap(edit->state, p, LWVMAP_RGB, "mountain color", 3, v);
}

void set_uv(MeshEditOp *edit, LWPntID p, float u, float v) {
  float t[2] = {u, v};
  edit->pntVMap(edit->state, p, LWVMAP_TXUV, "elevation uv", 2, t);
}

// A null surface is passed on as it is, and the summary then counts the polygon under "Default".
// The corner count comes from the list, so the number and the array cannot disagree.
LWPolID add_poly(MeshEditOp *edit, const char *surface, std::initializer_list<LWPntID> corners) {
  std::vector<LWPntID> c(corners);
  return edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, surface, (int)c.size(), c.data());
}

// A 3 x 2 patch far from the origin, as a geocentric terrain lies: points p[c][r] with
// x = 1000 c, z = 1000 r, y = 6.4e6 + 10 (c + r); colours and UVs differ per point. One land
// quad, two sea triangles (one with the null surface).
struct Patch {
  // Handles are filled by build() in creation order, c outer, so p[c][r] is the point with index
  // 2c + r: p[1][0] is 2, p[1][1] is 3 and p[2][1] is 5. The index lists expected by the save
  // tests depend on this.
  LWPntID p[3][2];
  static double x(int c) { return 1000.0 * c; }
  // The 0.25 makes lost precision visible. Near 6.4 million, neighbouring floats are 0.5 apart, so
  // y(1, 1) = 6400020.25 has no exact float and would come back 0.25 off if a writer narrowed it
  // directly.
  static double y(int c, int r) { return 6.4e6 + 10.0 * (c + r) + 0.25; }
  static double z(int r) { return 1000.0 * r; }
  // Differs for all six points, so a colour attached to the wrong point shows up: red(1, 1) is
  // 0.15, while its neighbour red(1, 0) is 0.1.
  static float red(int c, int r) { return 0.1f * c + 0.05f * r; }
  static float u(int c) { return c / 2.0f; }
  static float v(int r) { return (float)r; }

  // Needs an open edit and leaves it open; the caller ends it. Changing the order of the loops or
  // of the polygons changes the numbers the save tests expect.
  void build(MeshEditOp *edit) {
    for (int c = 0; c < 3; c++)
      for (int r = 0; r < 2; r++) {
        p[c][r] = add_point(edit, x(c), y(c, r), z(r));
        set_rgb(edit, p[c][r], red(c, r), 0.5f, 1.0f);
        set_uv(edit, p[c][r], u(c), v(r));
      }
    // As point indices the polygons are (0, 1, 3, 2), (2, 3, 5) and (2, 5, 4). All three run
    // clockwise seen from above, with x to the east and z to the north.
    add_poly(edit, "land", {p[0][0], p[0][1], p[1][1], p[1][0]});
    add_poly(edit, "sea", {p[1][0], p[1][1], p[2][1]});
    add_poly(edit, nullptr, {p[1][0], p[2][1], p[2][0]});
  }
};

// The edit is ended before the mesh is returned, so callers may save it or begin another edit. The
// point handles go out of scope with the patch; tests refer to points by index instead.
MeshPtr patch_mesh() {
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  Patch patch;
  patch.build(edit);
  edit->done(edit->state, EDERR_NONE, 0);
  return mesh;
}

using test_support::read_file;

}  // namespace

/* ---- The edit ------------------------------------------------------------------------ */

TEST(HostMeshEdit, OneEditAtATimeAndTheMeshAccumulates) {
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(modeler::mesh_edit_open(mesh.get()));
  // A second begin is refused while the first edit is open, and the refusal must not disturb that
  // edit: the next line still adds a point through it.
  EXPECT_EQ(modeler::mesh_edit_begin(mesh.get(), 0, 0, 1), nullptr);
  LWPntID a = add_point(edit, 0, 0, 0);
  EXPECT_NE(a, nullptr);
  // Ended with an error code: what was added stays all the same.
  edit->done(edit->state, 1, 0);
  EXPECT_FALSE(modeler::mesh_edit_open(mesh.get()));
  // The ended edit is called through its own function pointers, so its structure must stay
  // readable after done() and answer with a refusal.
  EXPECT_EQ(add_point(edit, 1, 1, 1), nullptr) << "an ended edit takes nothing";

  edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  ASSERT_NE(edit, nullptr);
  LWPntID b = add_point(edit, 1, 0, 0);
  LWPntID c = add_point(edit, 1, 0, 1);
  // Handles must not start again with each edit, or the triangle below would mix up its corners.
  EXPECT_NE(b, a);
  EXPECT_NE(add_poly(edit, "land", {a, b, c}), nullptr) << "points of earlier edits are usable";
  edit->done(edit->state, EDERR_NONE, 0);

  modeler::MeshSummary s = modeler::mesh_summary(mesh.get());
  // One point from the edit ended with an error and two from the second; the point offered between
  // the edits is not counted.
  EXPECT_EQ(s.points, 3u);
  EXPECT_EQ(s.polygons, 1u);
}

TEST(HostMeshEdit, RefusesWhatItCannotHold) {
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  LWPntID a = add_point(edit, 0, 0, 0), b = add_point(edit, 1, 0, 0), c = add_point(edit, 0, 0, 1);
  // A made-up handle, far beyond the three points added. The edit has to check its value before
  // using it, since it points to no object.
  LWPntID unknown = reinterpret_cast<LWPntID>(static_cast<std::uintptr_t>(1000));
  double nan_xyz[3] = {0, std::nan(""), 0};
  double inf_xyz[3] = {HUGE_VAL, 0, 0};
  EXPECT_EQ(edit->addPoint(edit->state, nan_xyz), nullptr);
  EXPECT_EQ(edit->addPoint(edit->state, inf_xyz), nullptr);

  float rgb[3] = {1, 0, 0};
  // pntVMap answers 1 for a value it took and 0 for one it refused.
  EXPECT_EQ(edit->pntVMap(edit->state, unknown, LWVMAP_RGB, "m", 3, rgb), 0);
  EXPECT_EQ(edit->pntVMap(edit->state, nullptr, LWVMAP_RGB, "m", 3, rgb), 0);
  // The first accepted value fixes the map's dimension at 3, so this line must come before the
  // attempt with two values, which is refused for not matching it.
  EXPECT_EQ(edit->pntVMap(edit->state, a, LWVMAP_RGB, "m", 3, rgb), 1);
  EXPECT_EQ(edit->pntVMap(edit->state, b, LWVMAP_RGB, "m", 2, rgb), 0) << "the map has 3 values";
  float bad[3] = {0.5f, HUGE_VALF, 0.5f};
  EXPECT_EQ(edit->pntVMap(edit->state, b, LWVMAP_RGB, "m", 3, bad), 0);
  bad[1] = std::nanf("");
  EXPECT_EQ(edit->pntVMap(edit->state, b, LWVMAP_RGB, "m", 3, bad), 0);

  LWPntID corners[3] = {a, b, c};
  // The corners here are valid, so the polygon type alone can cause the refusal. The next call has
  // a valid type but two corners, one fewer than a face needs.
  EXPECT_EQ(edit->addPoly(edit->state, LWID_('C', 'U', 'R', 'V'), nullptr, "s", 3, corners),
            nullptr);
  EXPECT_EQ(edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, "s", 2, corners), nullptr);
  EXPECT_EQ(add_poly(edit, "s", {a, b, unknown}), nullptr);
  EXPECT_EQ(add_poly(edit, "s", {a, nullptr, c}), nullptr);
  edit->done(edit->state, EDERR_NONE, 0);

  modeler::MeshSummary s = modeler::mesh_summary(mesh.get());
  // Refused input leaves no trace: the two non-finite points are not counted, and no polygon is
  // kept with fewer corners than it was given.
  EXPECT_EQ(s.points, 3u);
  EXPECT_EQ(s.polygons, 0u);
  // The type tag fills four characters, "RGB" with a trailing space, and one more space precedes
  // the name. A single entry also shows that the refused two-value write did not start a second
  // map.
  EXPECT_EQ(s.vertex_maps, std::vector<std::string>{"RGB  m"});
}

TEST(HostMeshEdit, APointRefusedForWantOfMemoryIsSaidInTheSummary) {
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  double nan_xyz[3] = {0, std::nan(""), 0};
  EXPECT_EQ(edit->addPoint(edit->state, nan_xyz), nullptr);
  EXPECT_FALSE(modeler::mesh_summary(mesh.get()).out_of_memory) << "a bad point is no lack";
  platform_set_available_memory_for_test(0);
  EXPECT_EQ(add_point(edit, 0, 0, 0), nullptr);
  platform_set_available_memory_for_test(static_cast<unsigned long long>(-1));
  edit->done(edit->state, EDERR_NONE, 0);
  EXPECT_TRUE(modeler::mesh_summary(mesh.get()).out_of_memory);
}

TEST(HostMeshEdit, SummaryCountsSurfacesAndMaps) {
  MeshPtr mesh = patch_mesh();
  modeler::MeshSummary s = modeler::mesh_summary(mesh.get());
  EXPECT_EQ(s.points, 6u);
  EXPECT_EQ(s.polygons, 3u);
  using Entry = std::pair<std::string, std::size_t>;
  // Surfaces are listed in the order of their first polygon, not by name, with "Default" standing
  // for the null surface.
  EXPECT_EQ(s.surfaces, (std::vector<Entry>{{"land", 1}, {"sea", 1}, {"Default", 1}}));
  EXPECT_EQ(s.vertex_maps, (std::vector<std::string>{"RGB  mountain color", "TXUV elevation uv"}));
}

/* ---- OBJ ------------------------------------------------------------------------------- */

TEST(HostMeshSave, ObjReadsBackWithColoursUvsAndMaterials) {
  TempDir dir;
  MeshPtr mesh = patch_mesh();
  std::string path = dir.file("patch.obj"), error;
  ASSERT_TRUE(modeler::mesh_save(mesh.get(), path, &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir.file("patch.mtl")));

  tinyobj::ObjReader reader;
  tinyobj::ObjReaderConfig config;
  // Without this the reader would split the quad, and the face sizes 4, 3, 3 could not be checked.
  config.triangulate = false;
  ASSERT_TRUE(reader.ParseFromFile(path, config)) << reader.Error();
  const tinyobj::attrib_t &at = reader.GetAttrib();
  ASSERT_EQ(at.vertices.size(), 6u * 3);
  ASSERT_EQ(at.colors.size(), 6u * 3);
  ASSERT_EQ(at.texcoords.size(), 6u * 2);
  // Point 3 is (c 1, r 1): written in creation order, c outer.
  EXPECT_DOUBLE_EQ(at.vertices[3 * 3 + 0], Patch::x(1));
  EXPECT_DOUBLE_EQ(at.vertices[3 * 3 + 1], Patch::y(1, 1)) << "positions keep full precision";
  EXPECT_DOUBLE_EQ(at.vertices[3 * 3 + 2], -Patch::z(1)) << "right-handed: north is -z";
  EXPECT_FLOAT_EQ(at.colors[3 * 3 + 0], Patch::red(1, 1));
  EXPECT_FLOAT_EQ(at.texcoords[3 * 2 + 0], Patch::u(1));
  EXPECT_FLOAT_EQ(at.texcoords[3 * 2 + 1], Patch::v(1)) << "v counts from the bottom";

  ASSERT_EQ(reader.GetShapes().size(), 1u);
  const tinyobj::mesh_t &m = reader.GetShapes()[0].mesh;
  EXPECT_EQ(m.num_face_vertices, (std::vector<unsigned char>{4, 3, 3}));
  std::vector<int> corners;
  for (const tinyobj::index_t &i : m.indices) {
    // Each point has one position, UV and normal, written in the same order, so a corner carries
    // the same index for all three.
    EXPECT_EQ(i.vertex_index, i.texcoord_index);
    EXPECT_EQ(i.vertex_index, i.normal_index);
    corners.push_back(i.vertex_index);
  }
  // Negating z mirrors the mesh, so the winding is reversed to keep the faces pointing the same
  // way. The quad (0, 1, 3, 2) becomes (0, 2, 3, 1), and (2, 3, 5) becomes (2, 5, 3).
  EXPECT_EQ(corners, (std::vector<int>{0, 2, 3, 1, 2, 5, 3, 2, 4, 5}))
      << "corners reversed, the first kept first";
  const std::vector<tinyobj::material_t> &mats = reader.GetMaterials();
  ASSERT_EQ(mats.size(), 3u);
  std::vector<std::string> used;
  // Materials are compared by name through the id of each face, so their order in the .mtl file
  // does not matter. An id of -1, a face without material, would make at() throw.
  for (int id : m.material_ids) used.push_back(mats.at(id).name);
  EXPECT_EQ(used, (std::vector<std::string>{"land", "sea", "Default"}));
}

TEST(HostMeshSave, ObjMaterialNamesStayOneWord) {
  TempDir dir;
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  LWPntID a = add_point(edit, 0, 0, 0), b = add_point(edit, 1, 0, 0), c = add_point(edit, 0, 0, 1);
  // The space turns into an underscore, which makes this name equal to the next surface's. The
  // second one therefore gets the suffix "_2"; otherwise both surfaces would share one material.
  add_poly(edit, "high land", {a, b, c});
  add_poly(edit, "high_land", {a, c, b});
  edit->done(edit->state, EDERR_NONE, 0);
  // The file name has a space as well: two materials can be read back only if the reader finds the
  // .mtl file the .obj refers to.
  std::string path = dir.file("two words.obj"), error;
  ASSERT_TRUE(modeler::mesh_save(mesh.get(), path, &error)) << error;
  tinyobj::ObjReader reader;
  ASSERT_TRUE(reader.ParseFromFile(path)) << reader.Error();
  ASSERT_EQ(reader.GetMaterials().size(), 2u) << reader.Warning();
  EXPECT_EQ(reader.GetMaterials()[0].name, "high_land");
  EXPECT_EQ(reader.GetMaterials()[1].name, "high_land_2");
  EXPECT_EQ(reader.GetShapes()[0].mesh.material_ids, (std::vector<int>{0, 1}));
}

/* ---- GLB ------------------------------------------------------------------------------- */

TEST(HostMeshSave, GlbReadsBackAsAValidAsset) {
  TempDir dir;
  MeshPtr mesh = patch_mesh();
  // The upper-case extension checks that the format is chosen without regard to case.
  std::string path = dir.file("patch.GLB"), error;
  ASSERT_TRUE(modeler::mesh_save(mesh.get(), path, &error)) << error;

  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &err, &warn, path)) << err;
  EXPECT_TRUE(warn.empty()) << warn;
  EXPECT_EQ(model.asset.version, "2.0");

  /* --- Structure: aligned views, targets, bounds --- */
  ASSERT_EQ(model.buffers.size(), 1u);
  for (const tinygltf::BufferView &v : model.bufferViews) {
    // The buffers hold 4-byte floats and indices, which accessor_data reads in place through a
    // cast pointer, so every view has to start on a multiple of four.
    EXPECT_EQ(v.byteOffset % 4, 0u);
    EXPECT_LE(v.byteOffset + v.byteLength, model.buffers[0].data.size());
  }
  ASSERT_EQ(model.meshes.size(), 1u);
  ASSERT_EQ(model.nodes.size(), 1u);
  ASSERT_EQ(model.scenes.size(), 1u);
  EXPECT_EQ(model.defaultScene, 0);
  const tinygltf::Mesh &m = model.meshes[0];
  ASSERT_EQ(m.primitives.size(), 3u) << "one primitive per surface";
  ASSERT_EQ(model.materials.size(), 3u);
  std::vector<std::string> names;
  std::vector<std::size_t> index_counts;
  for (const tinygltf::Primitive &p : m.primitives) {
    EXPECT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
    names.push_back(model.materials.at(p.material).name);
    const tinygltf::Accessor &idx = model.accessors.at(p.indices);
    EXPECT_EQ(idx.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    EXPECT_EQ(idx.byteOffset % 4, 0u);
    index_counts.push_back(idx.count);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"land", "sea", "Default"}));
  // The quad becomes two triangles, hence 6 indices; each sea-side triangle keeps its 3.
  EXPECT_EQ(index_counts, (std::vector<std::size_t>{6, 3, 3}));

  const tinygltf::Primitive &land = m.primitives[0];
  int pos = land.attributes.at("POSITION");
  const tinygltf::Accessor &pa = model.accessors.at(pos);
  // The land quad uses four points, yet its accessor holds all six. Indices are thus the mesh's
  // own point numbers, and xyz[3 * 3] below is point 3.
  ASSERT_EQ(pa.count, 6u);
  ASSERT_EQ(pa.minValues.size(), 3u);
  ASSERT_EQ(pa.maxValues.size(), 3u);
  const float *xyz = accessor_data<float>(model, pos);
  for (int k = 0; k < 3; k++) {
    float lo = xyz[k], hi = xyz[k];
    for (int i = 1; i < 6; i++)
      lo = std::min(lo, xyz[3 * i + k]), hi = std::max(hi, xyz[3 * i + k]);
    // Compared exactly: the bounds must be taken from the floats as stored, after the translation
    // is removed and the values are rounded, not from the original doubles.
    EXPECT_EQ(pa.minValues[k], lo);
    EXPECT_EQ(pa.maxValues[k], hi);
  }

  /* --- Values: positions with the node's translation, colours, UVs, the quad's fan --- */
  const std::vector<double> &t = model.nodes[0].translation;
  // The large offset sits in the node as doubles and the vertices hold small floats relative to
  // it. Their sum recovers 6400020.25 within 0.001, which a float holding the full height could
  // not do.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NEAR(xyz[3 * 3 + 0] + t[0], Patch::x(1), 1e-3);
  EXPECT_NEAR(xyz[3 * 3 + 1] + t[1], Patch::y(1, 1), 1e-3) << "precise far from the origin";
  EXPECT_NEAR(xyz[3 * 3 + 2] + t[2], -Patch::z(1), 1e-3) << "right-handed: north is -z";
  const float *rgb = accessor_data<float>(model, land.attributes.at("COLOR_0"));
  // Colours are given as sRGB and stored linear: 0.15 becomes ((0.15 + 0.055) / 1.055)^2.4, about
  // 0.0196. Blue is 1 and stays 1 under the same curve.
  EXPECT_NEAR(rgb[3 * 3 + 0], std::pow((Patch::red(1, 1) + 0.055) / 1.055, 2.4), 1e-6) << "linear";
  EXPECT_FLOAT_EQ(rgb[3 * 3 + 2], 1.0f);
  const float *uv = accessor_data<float>(model, land.attributes.at("TEXCOORD_0"));
  EXPECT_FLOAT_EQ(uv[2 * 3 + 0], Patch::u(1));
  EXPECT_FLOAT_EQ(uv[2 * 3 + 1], 1.0f - Patch::v(1)) << "glTF counts v from the top";
  const std::uint32_t *quad = accessor_data<std::uint32_t>(model, land.indices);
  // The quad (0, 1, 3, 2) split on its first diagonal, each triangle reversed.
  EXPECT_EQ(std::vector<std::uint32_t>(quad, quad + 6),
            (std::vector<std::uint32_t>{0, 3, 1, 0, 2, 3}));
  // Counter-clockwise fronts: the terrain faces up.
  for (int tri = 0; tri < 2; tri++) {
    // The edges are differences of positions, so the node's translation cancels out and can be
    // left aside.
    const float *a = xyz + 3 * quad[3 * tri], *b = xyz + 3 * quad[3 * tri + 1],
                *c = xyz + 3 * quad[3 * tri + 2];
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The y part of e1 x e2. For triangle (0, 3, 1) the edges in x and z are (1000, -1000) and (0,
    // -1000), which gives +1,000,000; the opposite winding would give the same number negative.
    EXPECT_GT(e1[2] * e2[0] - e1[0] * e2[2], 0.0f) << "normal's y, triangle " << tri;
  }
}

TEST(HostMeshSave, GlbOfPointsAloneOrNothing) {
  TempDir dir;
  MeshPtr mesh(modeler::mesh_create());
  std::string error;
  tinygltf::TinyGLTF loader;
  std::string err, warn;

  // An empty mesh is not an error: the save succeeds and the file loads with no mesh in it.
  ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file("empty.glb"), &error)) << error;
  tinygltf::Model empty;
  EXPECT_TRUE(loader.LoadBinaryFromFile(&empty, &err, &warn, dir.file("empty.glb"))) << err;
  EXPECT_TRUE(empty.meshes.empty());

  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  add_point(edit, 1, 2, 3);
  add_point(edit, 4, 5, 6);
  edit->done(edit->state, EDERR_NONE, 0);
  ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file("points.glb"), &error)) << error;
  tinygltf::Model points;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&points, &err, &warn, dir.file("points.glb"))) << err;
  ASSERT_EQ(points.meshes.size(), 1u);
  ASSERT_EQ(points.meshes[0].primitives.size(), 1u);
  // Without polygons there is nothing to index, so the points are written as a point primitive
  // rather than dropped.
  EXPECT_EQ(points.meshes[0].primitives[0].mode, TINYGLTF_MODE_POINTS);
  EXPECT_EQ(points.accessors.at(points.meshes[0].primitives[0].attributes.at("POSITION")).count,
            2u);
}

/* ---- Failed saves -------------------------------------------------------------------- */

namespace {

std::vector<std::string> names_in(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so two listings can be compared only once sorted.
  std::sort(names.begin(), names.end());
  return names;
}

using test_support::FileSizeLimit;

// Large enough to pass the 64 KiB limit of the failing save: the .glb positions alone take 20,000
// x 12 = 240,000 bytes. Consecutive triangles share a point, 9,999 of them in all.
MeshPtr big_mesh() {
  MeshPtr mesh(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
  std::vector<LWPntID> p;
  for (int i = 0; i < 20000; i++) p.push_back(add_point(edit, i, i * 0.5, -i));
  for (int i = 0; i + 2 < 20000; i += 2) add_poly(edit, "land", {p[i], p[i + 1], p[i + 2]});
  edit->done(edit->state, EDERR_NONE, 0);
  return mesh;
}

}  // namespace

TEST(HostMeshSave, AFailedSaveLeavesTheEarlierFileWhole) {
  TempDir dir;
  MeshPtr small = patch_mesh();
  MeshPtr big = big_mesh();
  for (const char *name : {"keep.obj", "keep.glb", "keep.stl", "keep.3mf"}) {
    SCOPED_TRACE(name);
    std::string path = dir.file(name), error;
    ASSERT_TRUE(modeler::mesh_save(small.get(), path, &error)) << error;
    std::vector<std::string> before_names = names_in(dir.path());
    std::string before = read_file(path);
    {
      FileSizeLimit limit(64 * 1024);
      EXPECT_FALSE(modeler::mesh_save(big.get(), path, &error));
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(names_in(dir.path()), before_names) << "no staged file is left behind";
  }
}

TEST(HostMeshSave, EveryObjInAFolderHasALibraryOfItsOwn) {
  TempDir dir;
  MeshPtr mesh = patch_mesh();
  // Names that once mapped onto one library: white space, the escape, the extension's case.
  const char *names[] = {"x y.obj", "x_y.obj", "x%20y.obj", "x\ty.obj", "a.obj", "a.OBJ"};
  std::set<std::string> libraries;
  for (const char *name : names) {
    std::string error;
    ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file(name), &error)) << error;
  }
  for (const char *name : names) {
    SCOPED_TRACE(name);
    const std::string obj = read_file(dir.file(name));
    const std::string::size_type at = obj.find("mtllib ");
    ASSERT_NE(at, std::string::npos);
    const std::string library = obj.substr(at + 7, obj.find('\n', at) - at - 7);
    EXPECT_EQ(library.find_first_of(" \t"), std::string::npos) << "one word: " << library;
    EXPECT_TRUE(libraries.insert(library).second) << library << " is shared";
    tinyobj::ObjReader reader;
    ASSERT_TRUE(reader.ParseFromFile(dir.file(name))) << reader.Error();
    EXPECT_EQ(reader.GetMaterials().size(), 3u) << "the library is found: " << reader.Warning();
  }
  EXPECT_EQ(names_in(dir.path()).size(), 2 * std::size(names));
}

TEST(HostMeshSave, AFailedWriteSaysWhyInEveryFormat) {
  TempDir dir;
  MeshPtr mesh = big_mesh();  // more than a stream buffer holds
  for (const char *name : {"full.obj", "full.glb", "full.stl"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_symlink("/dev/full", dir.file(name));
    std::string error;
    EXPECT_FALSE(modeler::mesh_save(mesh.get(), dir.file(name), &error));
    EXPECT_NE(error.find(dir.file(name)), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  }
}

TEST(HostMeshSave, RefusesUnknownFormatsAndMissingFolders) {
  TempDir dir;
  MeshPtr mesh = patch_mesh();
  struct Case {
    std::string path;
    const char *reason;
  } cases[] = {
      {dir.file("mesh.ply"), "unknown format"},
      {dir.file("mesh"), "unknown format"},
      {dir.file("no-such-folder/mesh.obj"), "No such file"},
      {dir.file("no-such-folder/mesh.glb"), "No such file"},
      {dir.file("no-such-folder/mesh.stl"), "No such file"},
      {dir.file("no-such-folder/mesh.3mf"), "No such file"},
  };
  for (const Case &c : cases) {
    std::string error;
    EXPECT_FALSE(modeler::mesh_save(mesh.get(), c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(HostMeshSave, ALinkIsSavedThrough) {
  TempDir dir;
  MeshPtr mesh = patch_mesh();
  const std::string target = dir.file("real.glb"), link = dir.file("link.glb");
  std::ofstream(target) << "old";
  std::filesystem::create_symlink(target, link);
  std::string error;
  ASSERT_TRUE(modeler::mesh_save(mesh.get(), link, &error)) << error;
  // Putting a finished file in place under the link's own name would replace the link, so the save
  // has to follow it to the target. The target then starts with "glTF", the four bytes that open
  // every .glb, instead of "old".
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(target).substr(0, 4), "glTF");
}
