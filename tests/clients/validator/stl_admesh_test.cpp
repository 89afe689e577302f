// admesh, the STL checker whose code slicers build on, finds nothing to fix in a saved .stl:
// one part, no open or backwards edge, no facet to add, remove or turn, a positive volume.
#include <gtest/gtest.h>

#include <regex>

#include "modeler/mesh/host_mesh.h"
#include "tests/modeler/mesh/terrain_fixture.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace tf = terrain_fixture;

TEST(StlAdmesh, TheSolidNeedsNoRepair) {
  if (test_support::run_process("command -v admesh").status != 0)
    FAIL() << "admesh is not installed: run scripts/install-deps.sh";
  struct Case {
    const char *name;
    bool sphere, sea_points;
  } cases[] = {{"flat", false, true}, {"sphere", true, true}, {"hole", false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    tf::Options o;
    o.sphere = c.sphere;
    o.sea_points = c.sea_points;
    tf::MeshPtr mesh = tf::build(o);
    std::string error;
    ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file("t.stl"), &error)) << error;
    test_support::ProcessResult r = test_support::run_process("admesh t.stl", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    auto figure = [&](const std::string &label) {
      std::smatch m;
      std::regex line(label + R"(\s*:\s*(-?[0-9.]+))");
      EXPECT_TRUE(std::regex_search(r.out, m, line)) << label << "\n" << r.out;
      return m.empty() ? -1.0 : std::stod(m[1]);
    };
    EXPECT_EQ(figure("Number of parts"), 1.0);
    EXPECT_GT(figure("Volume"), 0.0);
    for (const char *zero :
         {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
          "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"})
      EXPECT_EQ(figure(zero), 0.0) << zero;
  }
}
