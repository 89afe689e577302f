// The "LOCAL" mode's points against an independent geodesic reference: PROJ's geodesics and
// its own oblique stereographic, through Python's pyproj.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orogena/mesh/local_projection.h"
#include "orogena/mesh/mesh_build.h"
#include "tests/orogena/mesh/mesh_run.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

struct Area {
  const char *name;
  double lon, lat, width; /* centre and the width of both sides, degrees */
};

// The area's edges in the context, as the area geometry leaves them.
void place_area(ImportContext *ctx, const Area &a) {
  set_degrees(&ctx->center_lon, a.lon);
  set_degrees(&ctx->center_lat, a.lat);
  ctx->west_lon = a.lon - a.width / 2;
  ctx->east_lon = a.lon + a.width / 2;
  ctx->north_colat = 90.0 - (a.lat + a.width / 2);
  ctx->south_colat = 90.0 - (a.lat - a.width / 2);
}

// Runs pyproj over lines of input and gives its output lines; skips when pyproj is missing.
bool run_pyproj(const std::string &script, const std::string &input,
                std::vector<std::string> *lines) {
  if (test_support::run_process("/usr/bin/python3 -c 'import pyproj'").status != 0) return false;
  test_support::TempDir dir{"local_points"};
  std::ofstream(dir.path() + "/in.txt") << input;
  std::ofstream(dir.path() + "/ref.py") << script;
  const test_support::ProcessResult r =
      test_support::run_process("/usr/bin/python3 ref.py < in.txt", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) lines->push_back(line);
  return true;
}

const char k_geodesics[] =
    "import sys, pyproj\n"
    "g = pyproj.Geod(ellps='WGS84')\n"
    "for line in sys.stdin:\n"
    "    a, b, c, d = map(float, line.split())\n"
    "    print(repr(g.inv(a, b, c, d)[2]))\n";

}  // namespace

// Between every two of the corners and edge middles, the mesh's ground distance is the
// geodesic one on WGS 84, for 4 and 10 degree areas from the equator to 65 N and across 180.
TEST(LocalPoints, GroundDistancesEqualTheGeodesicsOfTheEllipsoid) {
  const Area areas[] = {
      {"equator 4", 10, 0, 4},     {"equator 10", 10, 0, 10}, {"46 N 4", 8.5, 46, 4},
      {"46 N 10", 8.5, 46, 10},    {"65 N 4", -18, 65, 4},    {"65 N 10", -18, 65, 10},
      {"across 180", 180, 46, 10}, {"33 S 4", 150, -33, 4},
  };
  const int n = 41, mid = 20;
  const int picks[8][2] = {{0, 0},         {mid, 0},     {n - 1, 0}, {n - 1, mid},
                           {n - 1, n - 1}, {mid, n - 1}, {0, n - 1}, {0, mid}};
  struct Pair {
    std::string area;
    double width, mesh;
  };
  std::vector<Pair> pairs;
  std::string input;
  for (const Area &a : areas) {
    MeshRun run(n, n);
    place_area(run.ctx, a);
    run.ctx->coordinate_mode = COORDINATE_LOCAL;
    run.ctx->scale_y = 0.0;  // the ground itself
    ASSERT_EQ(run.build(), RESULT_OK) << a.name;
    for (int i = 0; i < 8; i++)
      for (int j = i + 1; j < 8; j++) {
        const auto &p = run.edit.points[run.point(picks[i][0], picks[i][1])];
        const auto &q = run.edit.points[run.point(picks[j][0], picks[j][1])];
        pairs.push_back({a.name, a.width, std::hypot(p[0] - q[0], p[2] - q[2])});
        char line[160];
        std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f\n",
                      a.lon - a.width / 2 + a.width * picks[i][0] / (n - 1),
                      a.lat - a.width / 2 + a.width * picks[i][1] / (n - 1),
                      a.lon - a.width / 2 + a.width * picks[j][0] / (n - 1),
                      a.lat - a.width / 2 + a.width * picks[j][1] / (n - 1));
        input += line;
      }
  }
  std::vector<std::string> lines;
  if (!run_pyproj(k_geodesics, input, &lines)) GTEST_SKIP() << "python3-pyproj is missing";
  ASSERT_EQ(lines.size(), pairs.size());
  for (size_t k = 0; k < pairs.size(); k++) {
    const double geodesic = std::stod(lines[k]);
    EXPECT_NEAR(pairs[k].mesh / geodesic, 1.0, 0.001)
        << pairs[k].area << ", pair " << k % 28 << ": " << pairs[k].mesh << " m, geodesic "
        << geodesic << " m";
  }
}

// The mesh's x and z are PROJ's easting and northing for the definition the run reports, and
// the height is the elevation times "Scale Y": the saved files name a projection that places
// every point where it is.
TEST(LocalPoints, PositionsArePROJsForTheProjectionNamed) {
  const Area area{"Iceland", -18.5, 65, 5};
  MeshRun run(21, 11);
  place_area(run.ctx, area);
  run.ctx->west_lon = -23.5, run.ctx->east_lon = -13.5;  // 10 degrees east-west, 5 north-south
  run.ctx->coordinate_mode = COORDINATE_LOCAL;
  run.ctx->scale_y = 2.5;
  ASSERT_EQ(run.build(), RESULT_OK);
  LocalProjection p;
  ASSERT_EQ(local_projection_for_area(run.ctx, &p), RESULT_OK);
  char text[256];
  ASSERT_EQ(local_projection_text(&p, text, sizeof text), 0);
  EXPECT_LT(p.k0, 1.0);
  std::string input = std::string(text) + "\n";
  for (int c = 0; c < 21; c += 5)
    for (int r = 0; r < 11; r += 5) {
      char line[96];
      std::snprintf(line, sizeof line, "%.12f %.12f\n", -23.5 + 10.0 * c / 20, 62.5 + 5.0 * r / 10);
      input += line;
    }
  std::vector<std::string> lines;
  const char script[] =
      "import sys, pyproj\n"
      "t = pyproj.Transformer.from_crs('EPSG:4326', sys.stdin.readline().strip(), "
      "always_xy=True)\n"
      "for line in sys.stdin:\n"
      "    e, n = t.transform(*map(float, line.split()))\n"
      "    print(repr(e), repr(n))\n";
  if (!run_pyproj(script, input, &lines)) GTEST_SKIP() << "python3-pyproj is missing";
  ASSERT_EQ(lines.size(), 15u);
  size_t k = 0;
  for (int c = 0; c < 21; c += 5)
    for (int r = 0; r < 11; r += 5, k++) {
      double e = 0, north = 0;
      ASSERT_EQ(std::sscanf(lines[k].c_str(), "%lf %lf", &e, &north), 2);
      const auto &q = run.edit.points[run.point(c, r)];
      EXPECT_NEAR(q[0], e, 1e-3) << c << "," << r;
      EXPECT_NEAR(q[2], north, 1e-3) << c << "," << r;
      EXPECT_EQ(q[1], MeshRun::elevation(c, r) * 2.5);
    }
}

// An area that reaches beyond a quarter of the globe from its centre has no local frame: the
// run says so and makes nothing, rather than points at infinity.
TEST(LocalPoints, AnAreaTooFarAroundIsRefusedBeforeTheEdit) {
  MeshRun run(12, 10);
  place_area(run.ctx, Area{"globe", 0, 0, 180});
  run.ctx->west_lon = -180, run.ctx->east_lon = 180;
  run.ctx->coordinate_mode = COORDINATE_LOCAL;
  EXPECT_EQ(run.build(), RESULT_REPORTED);
  EXPECT_EQ(run.edit.calls, "");
  EXPECT_EQ(shown_messages(), std::vector<std::string>{"error: Area too large for LOCAL."});
}
