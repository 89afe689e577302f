// The print files as independent readers see them: sizes in millimetres and the base of the
// .stl, the .3mf's parts read back by lib3mf (closed, coloured, fitting together), and the
// geocentric globe and poles as clean solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "modeler/mesh/host_mesh.h"
#include "tests/modeler/mesh/relief_fixture.h"
#include "tests/modeler/mesh/terrain_fixture.h"
#include "tests/modeler/mesh/threemf_reader.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using Triangle = std::array<float, 9>;
using test_support::TempDir;

std::vector<Triangle> read_stl(const std::string &path) {
  const std::vector<std::uint8_t> bytes = test_support::read_bytes(path);
  std::vector<Triangle> out;
  for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
    Triangle t;
    std::memcpy(t.data(), bytes.data() + at + 12, 36);
    out.push_back(t);
  }
  return out;
}

bool save(const modeler::HostMesh *mesh, const std::string &path,
          const modeler::MeshSaveOptions &options) {
  std::string error;
  const bool ok = modeler::mesh_save(mesh, path, options, nullptr, &error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

// Closed and outward: every edge met once each way, no corner twice, a positive volume
// (returned).
double closed_volume(const std::vector<Triangle> &tris) {
  using Point = std::array<float, 3>;
  std::map<std::pair<Point, Point>, int> directed;
  double volume = 0.0;
  int degenerate = 0;
  for (const Triangle &t : tris) {
    const Point p[3] = {{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}};
    if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) degenerate++;
    for (int k = 0; k < 3; k++) directed[{p[k], p[(k + 1) % 3]}]++;
    volume += (double(p[0][0]) * (double(p[1][1]) * p[2][2] - double(p[1][2]) * p[2][1]) -
               double(p[0][1]) * (double(p[1][0]) * p[2][2] - double(p[1][2]) * p[2][0]) +
               double(p[0][2]) * (double(p[1][0]) * p[2][1] - double(p[1][1]) * p[2][0])) /
              6.0;
  }
  // Where two cells touch at a corner, two walls meet along one line: as many triangles run
  // each way there, and the body's own points keep them apart (closed_by_index).
  int bad = 0;
  for (const auto &[edge, count] : directed) {
    auto reverse = directed.find({edge.second, edge.first});
    if (reverse == directed.end() || reverse->second != count) bad++;
  }
  EXPECT_EQ(degenerate, 0) << "triangles with a corner twice";
  EXPECT_EQ(bad, 0) << "edges not met as often in each direction";
  EXPECT_GT(volume, 0.0);
  return volume;
}

// As slicers see an indexed mesh: every edge of it in exactly two triangles, once each way.
void expect_closed_by_index(const threemf::Object &o) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
  for (std::size_t t = 0; t < o.triangles.size(); t += 3)
    for (int k = 0; k < 3; k++) directed[{o.triangles[t + k], o.triangles[t + (k + 1) % 3]}]++;
  int bad = 0;
  for (const auto &[edge, count] : directed) {
    auto reverse = directed.find({edge.second, edge.first});
    if (count != 1 || reverse == directed.end() || reverse->second != 1) bad++;
  }
  EXPECT_EQ(bad, 0) << "edges not in exactly two triangles in opposite directions";
}

struct Extent {
  float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
  float lowest_top = HUGE_VALF;  // the lowest corner above the base
  void add(const std::vector<Triangle> &tris) {
    for (const Triangle &t : tris)
      for (int v = 0; v < 3; v++)
        for (int k = 0; k < 3; k++) {
          lo[k] = std::min(lo[k], t[3 * v + k]);
          hi[k] = std::max(hi[k], t[3 * v + k]);
          if (k == 2 && t[3 * v + 2] > 0.0f) lowest_top = std::min(lowest_top, t[3 * v + 2]);
        }
  }
};

}  // namespace

TEST(PrintFiles, PrintSizeAndBaseSetTheSolidsMillimetres) {
  // 39 x 29 km, heights 0 (sea) to the highest hill; the sea is the lowest point.
  relief_fixture::MeshPtr mesh = relief_fixture::flat();
  double highest = 0.0;
  for (int c = 0; c < 40; c++)
    for (int r = 0; r < 30; r++) highest = std::max(highest, relief_fixture::flat_height(c, r));
  struct Case {
    const char *name;
    double print_size, base_mm, stl_base;
    double longer, base;  // expected, in the file's units
  } cases[] = {
      {"150 mm, default base", 150, -1, -1, 150, 2},
      {"150 mm, 5 mm base", 150, 5, -1, 150, 5},
      {"metres, a depth in metres", 0, -1, 700, 39000, 700},
      {"metres, default: a tenth of the height range", 0, -1, -1, 39000, highest / 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    modeler::MeshSaveOptions options;
    options.print_size_mm = c.print_size;
    options.base_mm = c.base_mm;
    options.stl_base_depth = c.stl_base;
    for (const char *name : {"t.stl", "t.3mf"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(save(mesh.get(), dir.file(name), options));
      std::vector<Triangle> tris;
      if (std::string(name) == "t.stl") {
        tris = read_stl(dir.file(name));
      } else {
        threemf::Model model;
        std::string error;
        ASSERT_TRUE(threemf::read(dir.file(name), &model, &error)) << error;
        EXPECT_EQ(model.unit, c.print_size > 0 ? NMR::MODELUNIT_MILLIMETER : NMR::MODELUNIT_METER);
        for (std::uint32_t m = 0; m < model.materials.size(); m++) {
          std::vector<Triangle> part = model.part(m);
          tris.insert(tris.end(), part.begin(), part.end());
        }
      }
      Extent e;
      e.add(tris);
      const double scale = c.longer / 39000.0;
      EXPECT_NEAR(e.hi[0] - e.lo[0], c.longer, 1e-4 * c.longer);
      EXPECT_NEAR(e.hi[1] - e.lo[1], 29000.0 * scale, 1e-4 * c.longer);
      EXPECT_NEAR(e.lo[0], -e.hi[0], 1e-4 * c.longer) << "centred";
      EXPECT_EQ(e.lo[2], 0.0f);
      EXPECT_NEAR(e.lowest_top, c.base, 1e-4 * c.base);
      EXPECT_NEAR(e.hi[2], c.base + highest * scale, 1e-4 * (c.base + highest * scale));
    }
  }
}

TEST(PrintFiles, ThreeMfPartsAreClosedColouredAndFitTogether) {
  struct Case {
    const char *name;
    bool sea;
    int bands;
    std::vector<std::string> parts;  // names before the colour
    bool pinched = false;
  } cases[] = {
      {"sea and land", true, 0, {"sea", "land"}},
      {"land alone, no sea part", false, 0, {"land"}},
      {"sea cells touching at corners", true, 2, {"sea", "band 1 of 2", "band 2 of 2"}, true},
      {"sea and four bands",
       true,
       4,
       {"sea", "band 1 of 4", "band 2 of 4", "band 3 of 4", "band 4 of 4"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    terrain_fixture::MeshPtr mesh;
    if (c.sea) {
      mesh = relief_fixture::flat(40, 30, c.pinched);
    } else {
      terrain_fixture::Options o;
      o.sea_points = false;  // a hole where the sea was: land alone
      mesh = terrain_fixture::build(o);
    }
    modeler::MeshSaveOptions options;
    options.print_size_mm = 150;
    options.bands = c.bands;
    ASSERT_TRUE(save(mesh.get(), dir.file("t.3mf"), options));
    ASSERT_TRUE(save(mesh.get(), dir.file("t.stl"), options));
    threemf::Model model;
    std::string error;
    ASSERT_TRUE(threemf::read(dir.file("t.3mf"), &model, &error)) << error;
    ASSERT_EQ(model.objects.size(), 1u);
    EXPECT_EQ(model.build_items, 1);
    expect_closed_by_index(model.objects[0]);
    for (const auto &[key, value] : model.metadata) {
      static const std::set<std::string> core = {"Title",        "Designer",        "Description",
                                                 "Copyright",    "LicenseTerms",    "Rating",
                                                 "CreationDate", "ModificationDate"};
      EXPECT_EQ(core.count(key), 1u) << key;
    }
    EXPECT_FALSE(model.metadata["Description"].empty());

    // Each part: its name and colour, opaque; closed; together the STL's solid exactly.
    ASSERT_EQ(model.materials.size(), c.parts.size());
    double parts_volume = 0.0;
    std::vector<Extent> extents(c.parts.size());
    for (std::uint32_t m = 0; m < model.materials.size(); m++) {
      const threemf::Material &mat = model.materials[m];
      SCOPED_TRACE(mat.name);
      char hex[16];
      std::snprintf(hex, sizeof hex, " #%02X%02X%02X", mat.rgba[0], mat.rgba[1], mat.rgba[2]);
      EXPECT_EQ(mat.name, c.parts[m] + hex);
      EXPECT_EQ(mat.rgba[3], 255);
      const std::vector<Triangle> part = model.part(m);
      parts_volume += closed_volume(part);
      extents[m].add(part);
    }
    const double whole = closed_volume(read_stl(dir.file("t.stl")));
    EXPECT_NEAR(parts_volume, whole, 1e-5 * whole) << "parts overlap or leave a gap";
    if (c.sea) {
      const threemf::Material &sea = model.materials[0];
      EXPECT_GT(sea.rgba[2], sea.rgba[0]) << "the sea is blue";
    }

    // Bands: each reaches into its share of the land's heights and stays below the next.
    if (c.bands > 0) {
      const float lo = extents[0].hi[2], hi = extents.back().hi[2];  // the sea lies lowest
      for (int k = 0; k < c.bands; k++) {
        SCOPED_TRACE(k);
        const Extent &e = extents[std::size_t(k) + 1];
        EXPECT_LE(e.hi[2], lo + (hi - lo) * (k + 1) / c.bands + 1e-3f);
        EXPECT_GT(e.hi[2], lo + (hi - lo) * k / c.bands);
        if (k > 0) {
          EXPECT_NE(std::vector<std::uint8_t>(model.materials[k].rgba.begin(),
                                              model.materials[k].rgba.end()),
                    std::vector<std::uint8_t>(model.materials[k + 1].rgba.begin(),
                                              model.materials[k + 1].rgba.end()))
              << "bands of one colour";
        }
      }
    }

    // Equal runs give equal bytes; a description given is the one written.
    const std::vector<std::uint8_t> first = test_support::read_bytes(dir.file("t.3mf"));
    ASSERT_TRUE(save(mesh.get(), dir.file("t.3mf"), options));
    EXPECT_TRUE(first == test_support::read_bytes(dir.file("t.3mf")));
    options.description = "Alps, 6 x 3 degrees";
    ASSERT_TRUE(save(mesh.get(), dir.file("d.3mf"), options));
    threemf::Model described;
    ASSERT_TRUE(threemf::read(dir.file("d.3mf"), &described, &error)) << error;
    EXPECT_EQ(described.metadata["Description"], "Alps, 6 x 3 degrees");
  }
}

TEST(PrintFiles, GlobeAndPolesAreCleanSolids) {
  struct Case {
    const char *name;
    double west, east, south_colat, north_colat;
    int cols, rows;
    std::size_t triangles;  // 0: not counted
  } cases[] = {
      // 12 x 6 cells, less the 12 triangles that collapse at each pole: no wall, no base.
      {"the whole globe", -180, 180, 180, 0, 13, 7, 2 * 12 * 6 - 2 * 12},
      {"to the North Pole", -30, 30, 30, 0, 7, 5, 0},
      {"to the South Pole, across 180", 150, 230, 180, 150, 9, 4, 0},
      {"a whole turn around the South Pole", -180, 180, 180, 160, 13, 4, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    relief_fixture::MeshPtr mesh =
        relief_fixture::sphere(c.west, c.east, c.south_colat, c.north_colat, c.cols, c.rows);
    modeler::MeshSaveOptions options;
    ASSERT_TRUE(save(mesh.get(), dir.file("t.stl"), options));
    const std::vector<Triangle> tris = read_stl(dir.file("t.stl"));
    closed_volume(tris);
    if (c.triangles > 0) {
      EXPECT_EQ(tris.size(), c.triangles);
    }
    Extent e;
    e.add(tris);
    EXPECT_EQ(e.lo[2], 0.0f);

    // Cut into bands, every part is closed as well.
    options.bands = 3;
    options.print_size_mm = 150;
    ASSERT_TRUE(save(mesh.get(), dir.file("t.3mf"), options));
    threemf::Model model;
    std::string error;
    ASSERT_TRUE(threemf::read(dir.file("t.3mf"), &model, &error)) << error;
    ASSERT_EQ(model.materials.size(), 3u);
    ASSERT_EQ(model.objects.size(), 1u);
    expect_closed_by_index(model.objects[0]);
    for (std::uint32_t m = 0; m < model.materials.size(); m++) {
      SCOPED_TRACE(model.materials[m].name);
      closed_volume(model.part(m));
    }
  }
}

// Levels through the points themselves (300 m lies on one, 20 m, the lowest land, starts the
// first band) and no vertex colours: the pieces still close, fit together, and take the
// host's ramp, a colour of their own each.
TEST(PrintFiles, BandsCutThroughPointsAtTheirLevelsWithoutAGap) {
  TempDir dir;
  terrain_fixture::Options o;
  o.colours = false;
  terrain_fixture::MeshPtr mesh = terrain_fixture::build(o);
  modeler::MeshSaveOptions options;
  options.print_size_mm = 150;
  options.bands = 29;  // levels every 20 m from 20 m
  ASSERT_TRUE(save(mesh.get(), dir.file("t.3mf"), options));
  ASSERT_TRUE(save(mesh.get(), dir.file("t.stl"), options));
  threemf::Model model;
  std::string error;
  ASSERT_TRUE(threemf::read(dir.file("t.3mf"), &model, &error)) << error;
  ASSERT_EQ(model.objects.size(), 1u);
  expect_closed_by_index(model.objects[0]);
  ASSERT_GT(model.materials.size(), 3u);
  double parts_volume = 0.0;
  std::set<std::array<std::uint8_t, 4>> colours;
  for (std::uint32_t m = 0; m < model.materials.size(); m++) {
    SCOPED_TRACE(model.materials[m].name);
    parts_volume += closed_volume(model.part(m));
    EXPECT_EQ(model.materials[m].rgba[3], 255);
    colours.insert(model.materials[m].rgba);
  }
  EXPECT_EQ(colours.size(), model.materials.size());
  const double whole = closed_volume(read_stl(dir.file("t.stl")));
  EXPECT_NEAR(parts_volume, whole, 1e-5 * whole);
}
