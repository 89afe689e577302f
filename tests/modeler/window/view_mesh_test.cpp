// What the 3D view takes from the host's mesh: its frame (east right, north away, up up),
// floats that keep a metre at 6,400 km, triangles by surface, colours, heights.
#include "modeler/window/view_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "modeler/mesh/host_mesh.h"

namespace {

using modeler::HostMesh;

struct Mesh {
  HostMesh *mesh = modeler::mesh_create();
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh, 0, 0, 1);
  std::vector<LWPntID> ids;
  ~Mesh() { modeler::mesh_destroy(mesh); }
  void point(double x, double y, double z) {
    double xyz[3] = {x, y, z};
    ids.push_back(edit->addPoint(edit->state, xyz));
  }
  void polygon(const char *surface, std::vector<int> corners) {
    std::vector<LWPntID> c;
    for (int i : corners) c.push_back(ids[i]);
    edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, surface, static_cast<int>(c.size()),
                  c.data());
  }
  modeler::ViewMesh view() {
    edit->done(edit->state, EDERR_NONE, 0);
    return modeler::view_mesh_build(mesh);
  }
};

// A unit square in the host's frame (x east, y up, z north), its north-east corner 100 m high.
void square(Mesh &m, double x0, double z0) {
  m.point(x0, 0, z0);                  // south-west
  m.point(x0 + 1000, 0, z0);           // south-east
  m.point(x0 + 1000, 100, z0 + 1000);  // north-east
  m.point(x0, 0, z0 + 1000);           // north-west
}

TEST(ViewMesh, FlatMapEastRightNorthAwayCentredOnItsBounds) {
  Mesh m;
  square(m, 5000, -7000);
  // Clockwise seen from above: in the host's left-handed frame the face looks up.
  m.polygon("land", {0, 3, 2, 1});
  const modeler::ViewMesh v = m.view();
  ASSERT_EQ(v.points, 4u);
  EXPECT_FALSE(v.geocentric);
  // Local x east, y up, z south, from the bounds' centre (5500, 50, -6500).
  const float want[4][3] = {{-500, -50, 500}, {500, -50, 500}, {500, 50, -500}, {-500, -50, -500}};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(v.ground[3 * i + k], want[i][k]) << i << "," << k;
  EXPECT_FLOAT_EQ(v.height[2], 100.0f);
  EXPECT_FLOAT_EQ(v.height[0], 0.0f);
  // One quad, two triangles, still looking up in the right-handed local frame.
  ASSERT_EQ(v.triangles.size(), 6u);
  const modeler::ViewShape flat = modeler::view_mesh_shape(v, 1.0f);
  EXPECT_GT(flat.normals[1], 0.9f);
}

TEST(ViewMesh, HeightsAreExaggeratedAboveTheLowestPoint) {
  Mesh m;
  square(m, 0, 0);
  m.polygon("land", {0, 1, 2});
  m.polygon("land", {0, 2, 3});
  const modeler::ViewMesh v = m.view();
  const modeler::ViewShape x5 = modeler::view_mesh_shape(v, 5.0f);
  EXPECT_FLOAT_EQ(x5.positions[3 * 2 + 1] - x5.positions[1], 500.0f);
  EXPECT_FLOAT_EQ(x5.min[1], v.ground[1]);  // the ground stays where it was
  for (std::size_t i = 0; i < v.points; i++) {
    const float *n = &x5.normals[3 * i];
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f);
  }
}

// A 1 km square at 38 N 141 E on the globe, as a geocentric run places it (x east of the
// prime meridian's plane, y the pole, z toward longitude 180): its corners keep their metre
// spacing as floats, and the frame turns with it.
TEST(ViewMesh, CapOnTheGlobeIsTurnedUpAndKeepsItsMetres) {
  Mesh m;
  const double R = 6371000.0, d2r = M_PI / 180.0;
  const double lat = 38.0, lon = 141.0, dlat = 1000.0 / R / d2r;
  const auto at = [&](double la, double lo, double h) {
    const double colat = (90.0 - la) * d2r, phi = lo * d2r, r = R + h;
    m.point(r * std::sin(colat) * std::sin(phi), r * std::cos(colat),
            -r * std::sin(colat) * std::cos(phi));
  };
  const double dlon = dlat / std::cos(lat * d2r);
  at(lat, lon, 0);                // south-west
  at(lat, lon + dlon, 0);         // south-east
  at(lat + dlat, lon + dlon, 1);  // north-east, one metre up
  at(lat + dlat, lon, 0);         // north-west
  m.polygon("land", {0, 1, 2, 3});
  const modeler::ViewMesh v = m.view();
  ASSERT_TRUE(v.geocentric);
  const float *sw = &v.ground[0], *se = &v.ground[3], *ne = &v.ground[6], *nw = &v.ground[9];
  EXPECT_NEAR(se[0] - sw[0], 1000.0f, 0.05f);   // east is +x
  EXPECT_NEAR(nw[2] - sw[2], -1000.0f, 0.05f);  // north is -z
  EXPECT_NEAR(nw[1] - sw[1], 0.0f, 0.2f);       // the globe falls away by 8 cm
  EXPECT_NEAR(v.height[2], 1.0f, 0.01f);        // the metre above the others survives
  EXPECT_NEAR(ne[1] - se[1], 1.0f, 0.2f);
}

TEST(ViewMesh, SurfacesColoursAndPointsOnly) {
  {
    Mesh m;
    square(m, 0, 0);
    m.polygon("sea", {0, 1, 2});
    m.polygon("land", {0, 2, 3});
    m.polygon("sea", {1, 2, 3});
    float red[3] = {1, 0, 0};
    m.edit->pntVMap(m.edit->state, m.ids[1], LWVMAP_RGB, "mountain color", 3, red);
    const modeler::ViewMesh v = m.view();
    ASSERT_EQ(v.groups.size(), 2u);
    EXPECT_EQ(v.groups[0].name, "sea");
    EXPECT_EQ(v.groups[0].count, 6u);  // both sea triangles drawn together
    EXPECT_EQ(v.groups[1].count, 3u);
    EXPECT_EQ(v.groups[0].rgb, modeler::surface_colour("Sea", 0));
    EXPECT_NE(v.groups[1].rgb, v.groups[0].rgb);
    // The colour map: a value where the point has one, "none" (alpha 0) elsewhere.
    ASSERT_EQ(v.rgba.size(), 16u);
    EXPECT_EQ(v.rgba[4 * 1 + 0], 255);
    EXPECT_EQ(v.rgba[4 * 1 + 3], 255);
    EXPECT_EQ(v.rgba[4 * 0 + 3], 0);
  }
  {
    Mesh m;
    square(m, 0, 0);
    const modeler::ViewMesh v = m.view();
    EXPECT_EQ(v.points, 4u);
    EXPECT_TRUE(v.triangles.empty());
  }
  {
    Mesh m;
    const modeler::ViewMesh v = m.view();
    EXPECT_EQ(v.points, 0u);
    const modeler::ViewShape s = modeler::view_mesh_shape(v, 10.0f);
    EXPECT_TRUE(s.positions.empty());
  }
}

// A mesh too large to turn smoothly is drawn coarse while it moves: fewer triangles, over the
// same points, none collapsed to a line.
TEST(ViewMesh, LargeMeshGetsCoarseTriangles) {
  Mesh m;
  const int n = 300;
  for (int c = 0; c < n; c++)
    for (int r = 0; r < n; r++) m.point(c * 10.0, std::sin(c * 0.1) * 50.0, r * 10.0);
  for (int c = 0; c + 1 < n; c++)
    for (int r = 0; r + 1 < n; r++) {
      const int a = c * n + r;
      m.polygon("land", {a, a + n, a + n + 1});
      m.polygon("land", {a, a + n + 1, a + 1});
    }
  const modeler::ViewMesh v = m.view();
  ASSERT_GT(v.triangles.size() / 3, modeler::kCoarseAbove);
  ASSERT_FALSE(v.coarse.empty());
  std::size_t finer = v.triangles.size();
  for (int l = static_cast<int>(v.coarse.size()) - 1; l >= 0; l--) {
    const std::vector<std::uint32_t> &t = v.coarse[l].triangles;
    EXPECT_LT(t.size() * 2, finer) << "level " << l;
    finer = t.size();
    for (std::size_t i = 0; i < t.size(); i += 3) {
      ASSERT_TRUE(t[i] != t[i + 1] && t[i + 1] != t[i + 2] && t[i] != t[i + 2]);
      ASSERT_LT(std::max({t[i], t[i + 1], t[i + 2]}), v.points);
    }
  }
}

}  // namespace
