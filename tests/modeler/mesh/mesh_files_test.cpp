// The saved files as independent readers see them: orientation, normals, materials, texture,
// the STL solid, names that are not UTF-8, and a pair of files that is never mixed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "modeler/mesh/host_mesh.h"
#include "tests/modeler/mesh/gltf_data.h"
#include "tests/modeler/mesh/terrain_fixture.h"
#include "tests/support/files.h"
#include "tests/support/limits.h"
#include "tests/support/temp_dir.h"

namespace tf = terrain_fixture;
using test_support::TempDir;

namespace {

// Points are numbered column by column, so column c, row r has index c * kSide + r: the high
// corner is 5 * 6 + 5 = 35, the last of the 36. This holds only when the fixture adds every grid
// point; with sea_points false the skipped points shift the numbers.
constexpr int kHigh = 5 * tf::kSide + 5;                    // point index of the high corner
// Column 2, row 3 gives index 15. This point and its neighbours all lie at 20 m, so its normal
// should be straight up.
constexpr int kFlat = tf::kFlatC * tf::kSide + tf::kFlatR;  // point on flat land

using test_support::read_file;

// Saves with the STL depth passed in the options; the default of -1 leaves the depth to the saver.
// A failed save is recorded here with its error text, and the result is returned so that a caller
// can stop with ASSERT_TRUE before it reads a file that is not there.
bool save(const modeler::HostMesh *mesh, const std::string &path,
          std::vector<std::string> *notes = nullptr, double base = -1.0) {
  modeler::MeshSaveOptions options;
  options.stl_base_depth = base;
  std::string error;
  bool ok = modeler::mesh_save(mesh, path, options, notes, &error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

// A 6 x 6 BMP texture: red in its north-east pixel, so that a flipped image would show.
std::string write_texture(const TempDir &dir) {
  unsigned char pixels[6 * 6 * 3];
  for (int i = 0; i < 36; i++) pixels[3 * i] = 40, pixels[3 * i + 1] = 160, pixels[3 * i + 2] = 40;
  // Pixels are stored by row from the top, three bytes each, so the sixth pixel of the first row
  // starts at byte 15.
  pixels[5 * 3] = 255, pixels[5 * 3 + 1] = 0, pixels[5 * 3 + 2] = 0;  // top row, east end
  std::string path = dir.file("tex.bmp");
  EXPECT_NE(stbi_write_bmp(path.c_str(), 6, 6, 3, pixels), 0);
  return path;
}

// The cross product of b - a and c - a. It points towards a viewer who sees a, b, c run
// counter-clockwise: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Each difference is taken in double,
// so float corners millions of metres from the origin lose nothing more in the subtraction.
template <class T>
std::array<double, 3> cross_of(const T *a, const T *b, const T *c) {
  double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

/* ---- Readers -------------------------------------------------------------------------- */

struct Obj {
  // The reader owns the parsed data, and the accessors return pointers and references into it, so
  // they last only as long as this Obj and until its next read.
  tinyobj::ObjReader reader;
  bool read(const std::string &path) {
    tinyobj::ObjReaderConfig config;
    // Faces keep the corner counts they have in the file; the face loops must therefore step by
    // num_face_vertices and not by three.
    config.triangulate = false;
    bool ok = reader.ParseFromFile(path, config);
    EXPECT_TRUE(ok) << reader.Error();
    return ok;
  }
  // Indexing by mesh point relies on the file listing its vertices in the order the points were
  // added. The normals below need the same order, with one normal to a point.
  const tinyobj::real_t *v(int i) const { return &reader.GetAttrib().vertices[3 * i]; }
  const tinyobj::real_t *vn(int i) const { return &reader.GetAttrib().normals[3 * i]; }
  const tinyobj::mesh_t &mesh() const { return reader.GetShapes().at(0).mesh; }
  const tinyobj::material_t &material_of(const std::string &name) const {
    for (const tinyobj::material_t &m : reader.GetMaterials())
      if (m.name == name) return m;
    ADD_FAILURE() << "no material " << name;
    // The function must return a reference even after a failed lookup; a static object keeps that
    // reference valid while the test goes on to report its other checks.
    static tinyobj::material_t none;
    return none;
  }
};

struct Glb {
  tinygltf::Model model;
  bool read(const std::string &path) {
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    // The error string comes before the warning string. Both have the same type, so swapping them
    // would compile and only mislabel the messages.
    bool ok = loader.LoadBinaryFromFile(&model, &err, &warn, path);
    EXPECT_TRUE(ok) << err;
    // A warning fails the test but does not change the result, so the remaining checks still run.
    EXPECT_TRUE(warn.empty()) << warn;
    return ok;
  }
  const tinygltf::Primitive &primitive(const std::string &material) const {
    for (const tinygltf::Primitive &p : model.meshes.at(0).primitives)
      if (model.materials.at(p.material).name == material) return p;
    ADD_FAILURE() << "no primitive of " << material;
    // After the failure is recorded the first primitive stands in, so that callers still have
    // something to read; at() throws if the mesh has none.
    return model.meshes.at(0).primitives.at(0);
  }
  const tinygltf::Material &material(const std::string &name) const {
    return model.materials.at(primitive(name).material);
  }
  // The point's position with the node's translation.
  std::array<double, 3> position(int i) const {
    // The land primitive is read with whole-mesh point numbers, sea points included: point 0 is
    // sea. This works only while its accessors cover all the points in mesh order.
    const float *xyz = accessor_data<float>(model, primitive("land").attributes.at("POSITION"));
    const std::vector<double> &t = model.nodes.at(0).translation;
    std::array<double, 3> p;
    // The sum is made in double. On the sphere x and z are between 2 and 4.2 million, where
    // neighbouring floats are 0.25 apart, so the 1e-2 tolerance in the test can only be met if the
    // large part sits in the translation and the floats hold small offsets.
    for (int k = 0; k < 3; k++) p[k] = xyz[3 * i + k] + (t.empty() ? 0.0 : t[k]);
    return p;
  }
  const float *normal(int i) const {
    return accessor_data<float>(model, primitive("land").attributes.at("NORMAL")) + 3 * i;
  }
};

// Reads binary STL: an 80-byte header, a 4-byte triangle count, then 50 bytes for each triangle.
// The reader returns false without recording a failure, so the caller has to assert on it.
struct Stl {
  std::vector<std::array<float, 9>> triangles;
  bool read(const std::string &path) {
    std::string bytes = read_file(path);
    // The size is tested first because the count is read from bytes 80 to 83. A header that starts
    // with "solid" is rejected, since programs take that word as the mark of a text STL.
    if (bytes.size() < 84 || bytes.compare(0, 5, "solid") == 0) return false;
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    // The size must match exactly, so a cut or padded file fails: two triangles make 84 + 100 =
    // 184 bytes. Widening the count before multiplying keeps a huge count from wrapping round to a
    // plausible size.
    if (bytes.size() != 84 + std::size_t(count) * 50) return false;
    triangles.resize(count);
    for (std::uint32_t t = 0; t < count; t++)
      std::memcpy(triangles[t].data(), bytes.data() + 84 + 50 * std::size_t(t) + 12, 36);
    return true;
  }
};

}  // namespace

/* ---- Orientation and normals: OBJ and .glb in the frame 3D programs expect ------------- */

TEST(MeshFiles, ObjAndGlbPutTheHighCornerNorthEastWithFacesUp) {
  // Both cases use the same grid and the same point numbers, but only the flat one has axes that
  // run east and north, so the checks on compass directions are skipped on the sphere.
  for (bool sphere : {false, true}) {
    SCOPED_TRACE(sphere ? "on the sphere" : "flat");
    TempDir dir;
    tf::Options o;
    o.sphere = sphere;
    tf::MeshPtr mesh = tf::build(o);
    ASSERT_TRUE(save(mesh.get(), dir.file("t.obj")));
    ASSERT_TRUE(save(mesh.get(), dir.file("t.glb")));
    double host[3], flat_host[3], sw_host[3];
    tf::position(o, 5, 5, host);
    tf::position(o, tf::kFlatC, tf::kFlatR, flat_host);
    tf::position(o, 0, 0, sw_host);

    // Host (x, y, z) is (x, y, -z) in both files: north is -z, the high corner at +x and -z.
    Obj obj;
    ASSERT_TRUE(obj.read(dir.file("t.obj")));
    EXPECT_FLOAT_EQ(obj.v(kHigh)[0], float(host[0]));
    EXPECT_FLOAT_EQ(obj.v(kHigh)[2], float(-host[2]));
    // In the flat case the high corner is at host (250, 600, 250) and point 0 at (-250, 0, -250),
    // which the files hold as z -250 and z 250. On the sphere x falls as the longitude grows past
    // 90 degrees, so east is not +x there.
    if (!sphere) {
      EXPECT_GT(obj.v(kHigh)[0], obj.v(0)[0]) << "east is +x";
      EXPECT_LT(obj.v(kHigh)[2], obj.v(0)[2]) << "north is -z";
    }
    Glb glb;
    ASSERT_TRUE(glb.read(dir.file("t.glb")));
    EXPECT_NEAR(glb.position(kHigh)[0], host[0], 1e-2);
    EXPECT_NEAR(glb.position(kHigh)[2], -host[2], 1e-2);
    EXPECT_NEAR(glb.position(0)[2], -sw_host[2], 1e-2);

    // Up: +y on flat land; outward from the Earth's centre on the sphere.
    double up[3] = {0, 1, 0};
    if (sphere) {
      double r = std::sqrt(flat_host[0] * flat_host[0] + flat_host[1] * flat_host[1] +
                           flat_host[2] * flat_host[2]);
      // The z term is negated because this direction is compared with values from the files, not
      // with host coordinates.
      up[0] = flat_host[0] / r, up[1] = flat_host[1] / r, up[2] = -flat_host[2] / r;
    }
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(obj.vn(kFlat)[k], up[k], 1e-4) << "vn " << k;
      EXPECT_NEAR(glb.normal(kFlat)[k], up[k], 1e-4) << "NORMAL " << k;
    }
    // From the high corner the ground drops from 600 m to 300 m at the neighbours to the west and
    // south, 100 m away, so the normal leans towards -x and, in the files' frame, +z.
    if (!sphere) {
      EXPECT_LT(glb.normal(kHigh)[0], -0.1f) << "the slope up to the peak faces west";
      EXPECT_GT(glb.normal(kHigh)[2], 0.1f) << "and south";
    }

    // Every face counter-clockwise seen from outside: its normal agrees with up.
    const tinyobj::mesh_t &m = obj.mesh();
    // Position in the flat list of face corners. The first three corners of a face are enough for
    // the sign, but the step is the full corner count; a step of three would drift into the next
    // face after the first quad.
    std::size_t at = 0;
    for (unsigned char n : m.num_face_vertices) {
      std::array<double, 3> c =
          cross_of(obj.v(m.indices[at].vertex_index), obj.v(m.indices[at + 1].vertex_index),
                   obj.v(m.indices[at + 2].vertex_index));
      // One up direction serves the whole grid, even on the sphere: the area spans only 0.05
      // degrees each way, far too little to turn a face over.
      EXPECT_GT(c[0] * up[0] + c[1] * up[1] + c[2] * up[2], 0.0) << "OBJ face at " << at;
      at += n;
    }
    for (const tinygltf::Primitive &p : glb.model.meshes[0].primitives) {
      const float *xyz = accessor_data<float>(glb.model, p.attributes.at("POSITION"));
      const std::uint32_t *idx = accessor_data<std::uint32_t>(glb.model, p.indices);
      // The accessor counts indices, three to a triangle, and each index picks a point of three
      // floats in this primitive's own POSITION data.
      for (std::size_t t = 0; t < glb.model.accessors[p.indices].count / 3; t++) {
        std::array<double, 3> c =
            cross_of(xyz + 3 * idx[3 * t], xyz + 3 * idx[3 * t + 1], xyz + 3 * idx[3 * t + 2]);
        EXPECT_GT(c[0] * up[0] + c[1] * up[1] + c[2] * up[2], 0.0) << "glb triangle " << t;
      }
    }
  }
}

/* ---- Colours and materials ---------------------------------------------------------- */

TEST(MeshFiles, GlbColoursAreLinear) {
  TempDir dir;
  tf::MeshPtr mesh = tf::build();
  ASSERT_TRUE(save(mesh.get(), dir.file("t.glb")));
  Glb glb;
  ASSERT_TRUE(glb.read(dir.file("t.glb")));
  const float *rgb =
      accessor_data<float>(glb.model, glb.primitive("land").attributes.at("COLOR_0"));
  float display[3];
  tf::colour(tf::kFlatC, tf::kFlatR, display);  // 0.2133, 0.5167, 0.2133
  for (int k = 0; k < 3; k++) {
    double v = display[k];
    // The sRGB curve, with its straight part for dark values. The green of 0.5167 becomes about
    // 0.230, so a file that stored display values unchanged would miss by far more than the
    // tolerance.
    double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    EXPECT_NEAR(rgb[3 * kFlat + k], linear, 1e-5) << k;
  }
}

// A viewer multiplies the material colour by the vertex colours. With vertex colours the material
// must therefore be white, or it would tint them; without them the material alone has to tell sea
// from land.
TEST(MeshFiles, OneMaterialPerSurfaceShowsWhatItIs) {
  struct Case {
    bool colours;
    bool sea_blue;  // otherwise both white
  } cases[] = {{true, false}, {false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.colours ? "vertex colours" : "no vertex colours");
    TempDir dir;
    tf::Options o;
    o.colours = c.colours;
    tf::MeshPtr mesh = tf::build(o);
    ASSERT_TRUE(save(mesh.get(), dir.file("t.obj")));
    ASSERT_TRUE(save(mesh.get(), dir.file("t.glb")));
    Obj obj;
    ASSERT_TRUE(obj.read(dir.file("t.obj")));
    Glb glb;
    ASSERT_TRUE(glb.read(dir.file("t.glb")));
    const tinyobj::real_t *sea = obj.material_of("sea").diffuse;
    const tinyobj::real_t *land = obj.material_of("land").diffuse;
    const std::vector<double> &gsea = glb.material("sea").pbrMetallicRoughness.baseColorFactor;
    const std::vector<double> &gland = glb.material("land").pbrMetallicRoughness.baseColorFactor;
    // Guards the indexing of the sea's factor below: red, green, blue and alpha.
    ASSERT_EQ(gsea.size(), 4u);
    if (c.sea_blue) {
      EXPECT_GT(sea[2], sea[0] + 0.3) << "sea is water blue";
      EXPECT_GT(land[0], land[2]) << "land is an earth colour";
      EXPECT_GT(gsea[2], gsea[0] + 0.2);
      EXPECT_GT(gland[0], gland[2]);
      // glTF's factor is the linear form of the MTL's display value.
      EXPECT_NEAR(gsea[0], std::pow((sea[0] + 0.055) / 1.055, 2.4), 1e-4);
    } else {
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(sea[k], 1.0f);
        EXPECT_EQ(land[k], 1.0f);
        EXPECT_EQ(gsea[k], 1.0);
        EXPECT_EQ(gland[k], 1.0);
      }
    }
  }
}

/* ---- Texture ---------------------------------------------------------------------------- */

TEST(MeshFiles, TheRunsTextureIsReferencedAndBound) {
  TempDir dir;
  tf::MeshPtr mesh = tf::build();
  modeler::mesh_set_texture(mesh.get(), write_texture(dir));
  std::vector<std::string> notes;
  ASSERT_TRUE(save(mesh.get(), dir.file("t.obj"), &notes));
  ASSERT_TRUE(save(mesh.get(), dir.file("t.glb"), &notes));
  // Both saves share one list, so an empty list clears the OBJ and the .glb alike.
  EXPECT_TRUE(notes.empty());

  Obj obj;
  ASSERT_TRUE(obj.read(dir.file("t.obj")));
  for (const tinyobj::material_t &m : obj.reader.GetMaterials()) {
    EXPECT_EQ(m.diffuse_texname, "tex.bmp") << m.name << ": named beside the MTL";
    // White leaves the texture's colours as they are, for the same reason as with vertex colours.
    EXPECT_EQ(m.diffuse[0], 1.0f);
  }
  // One u, v pair for each of the 36 points.
  EXPECT_EQ(obj.reader.GetAttrib().texcoords.size(), 2u * 36);

  Glb glb;
  ASSERT_TRUE(glb.read(dir.file("t.glb")));
  ASSERT_EQ(glb.model.images.size(), 1u);
  const tinygltf::Image &image = glb.model.images[0];
  // The source is a BMP, so this also shows that the image was converted on its way into the .glb;
  // glTF takes only PNG and JPEG in its core form.
  EXPECT_EQ(image.mimeType, "image/png");
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 6);
  // glTF's image rows run from the top: the red pixel is the first row's last.
  const unsigned char *px = &image.image[(0 * 6 + 5) * image.component];
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  for (const char *name : {"land", "sea"}) {
    const tinygltf::Material &m = glb.material(name);
    EXPECT_EQ(m.pbrMetallicRoughness.baseColorTexture.index, 0) << name;
    EXPECT_EQ(m.pbrMetallicRoughness.baseColorTexture.texCoord, 0) << name;
    EXPECT_EQ(glb.primitive(name).attributes.count("TEXCOORD_0"), 1u) << name;
  }
  // The north-east corner takes the image's top right: u 1, v 0 in glTF's terms.
  const float *uv =
      accessor_data<float>(glb.model, glb.primitive("land").attributes.at("TEXCOORD_0"));
  // The fixture gives this corner u = 5/5 and v = 5/5, with v growing northwards. The .glb counts
  // v from the top, so 1 - 1 = 0; together with the red pixel this catches a flip of either the
  // image or the coordinates.
  EXPECT_FLOAT_EQ(uv[2 * kHigh], 1.0f);
  EXPECT_FLOAT_EQ(uv[2 * kHigh + 1], 0.0f);

  // Gone by the time of the save: left out, with a note.
  std::filesystem::remove(dir.file("tex.bmp"));
  // The mesh still names the texture from before. The list is emptied so that the count below
  // belongs to the next two saves alone: one note from each, in the order of the saves.
  notes.clear();
  ASSERT_TRUE(save(mesh.get(), dir.file("u.obj"), &notes));
  ASSERT_TRUE(save(mesh.get(), dir.file("u.glb"), &notes));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("tex.bmp"), std::string::npos) << notes[0];
  EXPECT_EQ(notes[0].find('\n'), std::string::npos);
  // A map_Kd line would send a viewer after a file that is gone.
  EXPECT_EQ(read_file(dir.file("u.mtl")).find("map_Kd"), std::string::npos);
  Glb without;
  ASSERT_TRUE(without.read(dir.file("u.glb")));
  EXPECT_TRUE(without.model.images.empty());
}

// A texture that lies elsewhere goes beside the OBJ under the mesh's name, and the library
// names that copy by its bare name: the files still hold together when they are moved.
TEST(MeshFiles, ATextureFromElsewhereIsCopiedBesideTheObj) {
  TempDir dir;
  tf::MeshPtr mesh = tf::build();
  const std::string texture = write_texture(dir);
  modeler::mesh_set_texture(mesh.get(), texture);
  for (const char *folder : {"meshes", "moved"})
    std::filesystem::create_directories(dir.file(folder));
  std::vector<std::string> notes;
  ASSERT_TRUE(save(mesh.get(), dir.file("meshes/the alps.obj"), &notes));
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(read_file(dir.file("meshes/the%20alps.bmp")), read_file(texture));
  const std::string mtl = read_file(dir.file("meshes/the%20alps.mtl"));
  EXPECT_NE(mtl.find("\nmap_Kd the%20alps.bmp\n"), std::string::npos) << mtl;
  EXPECT_EQ(mtl.find('/'), std::string::npos) << "a path in the library:\n" << mtl;

  // Moved, with the original gone, the files are whole: a reader finds the texture.
  for (const char *name : {"the alps.obj", "the%20alps.mtl", "the%20alps.bmp"})
    std::filesystem::rename(dir.file(std::string("meshes/") + name),
                            dir.file(std::string("moved/") + name));
  std::filesystem::remove(texture);
  Obj obj;
  ASSERT_TRUE(obj.read(dir.file("moved/the alps.obj")));
  ASSERT_FALSE(obj.reader.GetMaterials().empty());
  for (const tinyobj::material_t &m : obj.reader.GetMaterials())
    EXPECT_TRUE(std::filesystem::exists(dir.file("moved/" + m.diffuse_texname))) << m.name;
}

/* ---- STL -------------------------------------------------------------------------------- */

namespace {

// Closed and outward: every edge is met once in each direction, and the volume is positive.
void expect_watertight(const Stl &stl) {
  using Point = std::array<float, 3>;
  // STL has no shared indices, so corners are matched by their coordinates. The match is exact:
  // two corners that differ in the last bit count as different points and show up as an open edge.
  std::map<std::pair<Point, Point>, int> directed;
  double volume = 0.0;
  for (const auto &t : stl.triangles) {
    Point p[3] = {{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}};
    // Each triangle adds its three edges in its own direction. A neighbour wound the same way
    // meets the shared edge in reverse, which is what the second loop looks for.
    for (int k = 0; k < 3; k++) directed[{p[k], p[(k + 1) % 3]}]++;
    // The signed volume of the tetrahedron from the origin to the triangle. Corners (1,0,0),
    // (0,1,0), (0,0,1) give +1/6. Over a closed surface the parts outside the solid cancel, and
    // the sum is positive when the faces point outward.
    volume += (double(p[0][0]) * (double(p[1][1]) * p[2][2] - double(p[1][2]) * p[2][1]) -
               double(p[0][1]) * (double(p[1][0]) * p[2][2] - double(p[1][2]) * p[2][0]) +
               double(p[0][2]) * (double(p[1][0]) * p[2][1] - double(p[1][1]) * p[2][0])) /
              6.0;
  }
  int bad = 0;
  for (const auto &[edge, count] : directed) {
    // Looked up with find, because operator[] would insert missing edges into the map during the
    // walk. One missing triangle leaves three edges without a partner, so bad becomes 3.
    auto reverse = directed.find({edge.second, edge.first});
    if (count != 1 || reverse == directed.end() || reverse->second != 1) bad++;
  }
  EXPECT_EQ(bad, 0) << "edges not shared by exactly two triangles in opposite directions";
  EXPECT_GT(volume, 0.0);
}

}  // namespace

// The third case leaves out the sea points and with them each cell that touches one, so the
// outline is no longer a square and the walls must follow the gap.
TEST(MeshFiles, StlIsAWatertightSolidOnTheBed) {
  struct Case {
    const char *name;
    bool sphere;
    bool sea_points;
  } cases[] = {
      {"flat", false, true}, {"sphere", true, true}, {"hole in the south-west", false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    tf::Options o;
    o.sphere = c.sphere;
    o.sea_points = c.sea_points;
    tf::MeshPtr mesh = tf::build(o);
    // The capital extension also checks that the format is chosen without regard to case.
    ASSERT_TRUE(save(mesh.get(), dir.file("t.STL"), nullptr, 50.0));
    Stl stl;
    ASSERT_TRUE(stl.read(dir.file("t.STL")));
    expect_watertight(stl);

    // z up, the base on z = 0, the lowest terrain point 50 above it; the highest point is the
    // north-east corner: +x and +y.
    float lo = HUGE_VALF, hi = -HUGE_VALF, hx = 0, hy = 0, base = HUGE_VALF;
    for (const auto &t : stl.triangles)
      for (int v = 0; v < 3; v++) {
        const float *p = &t[3 * v];
        base = std::min(base, p[2]);
        // Base corners lie at 0 and the terrain starts near 50, so a threshold of 1 separates the
        // two, with room for rounding.
        if (p[2] > 1.0f) lo = std::min(lo, p[2]);
        if (p[2] > hi) hi = p[2], hx = p[0], hy = p[1];
      }
    EXPECT_EQ(base, 0.0f);
    EXPECT_NEAR(lo, 50.0f, c.sphere ? 1.0f : 1e-3f);
    // In the flat cases the high corner is 250 east and 250 north of the grid's centre, so 200
    // leaves a margin.
    EXPECT_GT(hx, 200.0f);
    EXPECT_GT(hy, 200.0f);
    // The terrain faces up: its triangles (above the base) run counter-clockwise from above.
    for (const auto &t : stl.triangles) {
      if (t[2] < 1.0f && t[5] < 1.0f && t[8] < 1.0f) continue;  // base and walls
      std::array<double, 3> n = cross_of(&t[0], &t[3], &t[6]);
      // A wall triangle with a corner on the terrain gets past the test above, but its normal is
      // level apart from rounding. Terrain is not dropped by this: even the steep flat-case cell
      // at the peak has an upward part of roughly a quarter of the sideways part.
      if (std::fabs(n[2]) < 1e-3 * std::sqrt(n[0] * n[0] + n[1] * n[1])) continue;  // a wall
      EXPECT_GT(n[2], 0.0);
    }
  }
}

TEST(MeshFiles, StlBaseDepthIsATenthOfTheHeightRangeUnlessSet) {
  TempDir dir;
  tf::MeshPtr mesh = tf::build();
  ASSERT_TRUE(save(mesh.get(), dir.file("t.stl")));
  Stl stl;
  ASSERT_TRUE(stl.read(dir.file("t.stl")));
  float lo = HUGE_VALF;
  for (const auto &t : stl.triangles)
    for (int v = 0; v < 3; v++)
      if (t[3 * v + 2] > 0.0f) lo = std::min(lo, t[3 * v + 2]);
  EXPECT_FLOAT_EQ(lo, 600.0f / 10.0f);

  // A host option gives the mesh its depth; the plain save uses it.
  modeler::MeshSaveOptions options;
  options.stl_base_depth = 7.0;
  modeler::mesh_set_save_options(mesh.get(), options);
  std::string error;
  ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file("t.stl"), &error)) << error;
  ASSERT_TRUE(stl.read(dir.file("t.stl")));
  lo = HUGE_VALF;
  for (const auto &t : stl.triangles)
    for (int v = 0; v < 3; v++)
      if (t[3 * v + 2] > 0.0f) lo = std::min(lo, t[3 * v + 2]);
  EXPECT_FLOAT_EQ(lo, 7.0f);
}

TEST(MeshFiles, StlRefusesAMeshWithoutPolygons) {
  TempDir dir;
  tf::MeshPtr mesh(modeler::mesh_create());
  std::string error;
  EXPECT_FALSE(modeler::mesh_save(mesh.get(), dir.file("t.stl"), &error));
  EXPECT_NE(error.find("no polygons"), std::string::npos) << error;
  // A refusal must not leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("t.stl")));
}

// Readers keep positions in floats and work out normals and volumes in them: a coordinate
// beyond a float, or one whose products overflow one (a scale of 1e20 does it), is refused by
// every format, naming the scale, and no file is left.
TEST(MeshFiles, CoordinatesBeyondAFloatAreRefusedNamingTheScale) {
  for (double far : {1e300, 1e20}) {
    TempDir dir;
    tf::MeshPtr mesh(modeler::mesh_create());
    MeshEditOp *edit = modeler::mesh_edit_begin(mesh.get(), 0, 0, 1);
    double xyz[3][3] = {{0, 0, 0}, {far, 0, 0}, {0, 0, far}};
    LWPntID p[3];
    for (int i = 0; i < 3; i++) p[i] = edit->addPoint(edit->state, xyz[i]);
    edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, "land", 3, p);
    edit->done(edit->state, EDERR_NONE, 0);
    for (const char *name : {"t.glb", "t.stl", "t.obj", "t.3mf"}) {
      SCOPED_TRACE(testing::Message() << name << " at " << far);
      std::string error;
      EXPECT_FALSE(modeler::mesh_save(mesh.get(), dir.file(name), &error));
      EXPECT_NE(error.find("too large"), std::string::npos) << error;
      EXPECT_NE(error.find("--scale"), std::string::npos) << error;
      EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
    }
  }
}

/* ---- Names that are not UTF-8 ------------------------------------------------------------ */

TEST(MeshFiles, NamesThatAreNotUtf8AreSavedConverted) {
  struct Case {
    const char *name;
    // The surface name holds raw bytes as the plug-in would pass them, and utf8 is what both files
    // must contain. In the second case FF and FE cannot occur in UTF-8, and each becomes its own
    // replacement character, EF BF BD.
    std::string surface;
    std::string utf8;
  } cases[] = {
      {"Shift-JIS", "\x8a\x43", "\xe6\xb5\xb7"},  // "sea" in kanji
      {"stray bytes", "a\xff\xfe", "a\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    tf::Options o;
    o.land_name = c.surface;
    tf::MeshPtr mesh = tf::build(o);
    ASSERT_TRUE(save(mesh.get(), dir.file("t.glb")));
    ASSERT_TRUE(save(mesh.get(), dir.file("t.obj")));
    Glb glb;
    ASSERT_TRUE(glb.read(dir.file("t.glb")));
    // The result is not needed: the lookup itself records a failure when no primitive has a
    // material of this name.
    glb.material(c.utf8);
    Obj obj;
    ASSERT_TRUE(obj.read(dir.file("t.obj")));
    obj.material_of(c.utf8);
  }
}

/* ---- The OBJ and its MTL -------------------------------------------------------------- */

namespace {

using test_support::FileSizeLimit;

}  // namespace

// Saves a good pair, then makes the second save fail on the library after the OBJ has been
// written. Replacing either file at that point would leave an OBJ that names materials its library
// does not have.
TEST(MeshFiles, AFailureOnTheMaterialLibraryKeepsTheOldPair) {
  TempDir dir;
  const std::string obj = dir.file("t.obj"), mtl = dir.file("t.mtl");
  tf::MeshPtr small = tf::build();
  ASSERT_TRUE(save(small.get(), obj));
  const std::string old_obj = read_file(obj), old_mtl = read_file(mtl);

  // Many surfaces on one triangle each: the OBJ stays small, its library grows large.
  tf::MeshPtr many(modeler::mesh_create());
  MeshEditOp *edit = modeler::mesh_edit_begin(many.get(), 0, 0, 1);
  double xyz[3][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  LWPntID p[3];
  for (int i = 0; i < 3; i++) p[i] = edit->addPoint(edit->state, xyz[i]);
  // With 2000 surfaces the 128 KiB limit allows about 65 bytes for each. A face and its material
  // reference must stay below that on average and a material's definition above it, so that only
  // the library hits the limit.
  for (int s = 0; s < 2000; s++) {
    std::string name = "surface" + std::to_string(s);
    edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, name.c_str(), 3, p);
  }
  edit->done(edit->state, EDERR_NONE, 0);
  std::string error;
  {
    // The limit is confined to this block so that the save at the end of the test runs without it.
    FileSizeLimit limit(128 * 1024);
    EXPECT_FALSE(modeler::mesh_save(many.get(), obj, &error));
  }
  // The message has to name the library; a failure on the OBJ itself would pass the checks on the
  // old files without testing the case this test is for.
  EXPECT_NE(error.find("t.mtl"), std::string::npos) << error;
  EXPECT_EQ(read_file(obj), old_obj) << "the OBJ was written whole, but not put in place";
  EXPECT_EQ(read_file(mtl), old_mtl);
  std::size_t files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir.path())) (void)entry, files++;
  // The two are t.obj and t.mtl from the first save.
  EXPECT_EQ(files, 2u) << "no staged file is left behind";
  ASSERT_TRUE(save(many.get(), obj)) << "and without the limit the pair saves";
  // These sizes confirm what the test rests on: the library alone is larger than the limit. If the
  // format changes, the number of surfaces may have to change too.
  EXPECT_GT(read_file(mtl).size(), 128u * 1024);
  EXPECT_LT(read_file(obj).size(), 128u * 1024);
}
