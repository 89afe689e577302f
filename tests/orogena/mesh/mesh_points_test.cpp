// build_mesh's points and vertex maps, through a recording mesh edit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orogena/mesh/mesh_build.h"
#include "tests/orogena/mesh/mesh_run.h"

namespace {

// Builds meshes from small synthetic grids and compares the recorded points, colours, UVs and call
// string with values worked out by hand. A test changes the context of its MeshRun, calls build(),
// and then reads run.edit. Points are looked up with MeshRun::point, which holds as long as no
// position lacks a point; colours and UVs are keyed by the same index. The helper narrows a ramp
// component to float, the precision of the recorded colours, so that comparisons can be exact.
float ramp(const ImportContext *ctx, int entry, int i) {
  return static_cast<float>(ctx->ramp_colors[entry][i]);
}

}  // namespace

/* ---- Point pass ---------------------------------------------------------------------- */

TEST(MeshPoints, DefaultGridMakesEveryPointInColumnOrderWithItsMaps) {
  // The third argument turns on the texture, which brings the UV map; the colour map comes from
  // the flag set next.
  MeshRun run(50, 50, true);
  run.ctx->make_vertex_colors = 1;
  ASSERT_EQ(run.build(), RESULT_OK);
  EXPECT_EQ(run.edit.points.size(), 2500u);
  // Begin, then each point followed by its colour and UV, then the polygons, then done.
  std::string expected = "B";
  for (int i = 0; i < 2500; i++) expected += "PCU";
  // A 50 x 50 grid has 49 x 49 = 2401 cells, and triangles are on by default, so 2 x 2401 = 4802
  // polygons follow the points.
  expected += std::string(4802, 'F') + "D";
  EXPECT_EQ(run.edit.calls, expected);
  // Column by column from the west, each from the south.
  EXPECT_LT(run.edit.points[0][2], run.edit.points[1][2]);
  EXPECT_EQ(run.edit.points[0][0], run.edit.points[1][0]);
  EXPECT_LT(run.edit.points[0][0], run.edit.points[50][0]);
  EXPECT_EQ(run.edit.map_names[0], "RGB mountain color");
  EXPECT_EQ(run.edit.map_names[1], "TXUV elevation uv");
}

// The step between points is a fixed ground distance times the scale. The two GTOPO30 rows differ
// in latitude alone and expect the same step, so no cosine of the latitude enters: one degree over
// 50 points gives 111111.11 / 50 = 2222.22 metres.
TEST(MeshPoints, ProjectionSpacingOfBothDataTypes) {
  struct Case {
    int data_type;
    double lat; /* centre latitude: no influence */
    double scale_x, scale_z;
    double sx, sz; /* expected ground step, metres */
  } cases[] = {
      {DATA_TYPE_GSI_MEM, 38.2, 1, 1, 1600.0, 2400.0},
      {DATA_TYPE_GSI_MEM, 38.2, 2, 0.5, 3200.0, 1200.0},
      {DATA_TYPE_GTOPO30, 0.0, 1, 1, 111111.11111111111 / 50, 111111.11111111111 / 50},
      {DATA_TYPE_GTOPO30, 70.0, 1, 1, 111111.11111111111 / 50, 111111.11111111111 / 50},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "type " << k.data_type << " lat " << k.lat);
    MeshRun run(50, 50);
    run.ctx->data_type = k.data_type;
    set_degrees(&run.ctx->center_lat, k.lat);
    run.ctx->scale_x = k.scale_x;
    run.ctx->scale_z = k.scale_z;
    run.ctx->scale_y = 3.0;
    ASSERT_EQ(run.build(), RESULT_OK);
    const auto &p = run.edit.points;
    // The middle of 50 points lies between indices 24 and 25, so the first stands 49 / 2 = 24.5
    // steps west of the origin and the last 24.5 steps east.
    EXPECT_NEAR(p[run.point(0, 0)][0], -24.5 * k.sx, 1e-6);
    EXPECT_NEAR(p[run.point(49, 0)][0], 24.5 * k.sx, 1e-6);
    EXPECT_NEAR(p[run.point(1, 0)][0] - p[run.point(0, 0)][0], k.sx, 1e-6);
    EXPECT_NEAR(p[run.point(0, 0)][2], -24.5 * k.sz, 1e-6);
    EXPECT_NEAR(p[run.point(0, 49)][2], 24.5 * k.sz, 1e-6);
    EXPECT_EQ(p[run.point(7, 3)][1], MeshRun::elevation(7, 3) * 3.0);
  }
  // The worked example: GSI, one degree, 50 points: -39,200 to +39,200 in steps of 1600.
  MeshRun run(50, 50);
  ASSERT_EQ(run.build(), RESULT_OK);
  EXPECT_EQ(run.edit.points[run.point(0, 0)][0], -39200.0);
  EXPECT_EQ(run.edit.points[run.point(49, 0)][0], 39200.0);
}

// Turns the four corner points back into radius, colatitude and longitude and compares these with
// the area's edges. Row 0 is the southern one, so it pairs with south_colat.
TEST(MeshPoints, GeocentricCornersLieOnTheAreaEdgesAtTheirRadius) {
  MeshRun run(5, 4);
  ImportContext *ctx = run.ctx;
  ctx->coordinate_mode = COORDINATE_GEOCENTRIC;
  ctx->scale_y = 2.0;
  ctx->scale_x = 7.0;  // not used by the sphere
  // A zero would collapse z if the builder applied it on the sphere, and the corner checks would
  // fail.
  ctx->scale_z = 0.0;
  ASSERT_EQ(run.build(), RESULT_OK);
  struct Corner {
    int c, r;
    double lon, colat;
  } corners[] = {{0, 0, ctx->west_lon, ctx->south_colat},
                 {4, 0, ctx->east_lon, ctx->south_colat},
                 {0, 3, ctx->west_lon, ctx->north_colat},
                 {4, 3, ctx->east_lon, ctx->north_colat}};
  for (const Corner &k : corners) {
    SCOPED_TRACE(testing::Message() << "corner " << k.c << "," << k.r);
    const auto &p = run.edit.points[run.point(k.c, k.r)];
    // For corner (4, 3) the elevation 143 is doubled to 286 and added to the sphere's radius,
    // giving 6400286.
    double radius = MeshRun::elevation(k.c, k.r) * 2.0 + 6400000.0;
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), radius, 1e-6);
    // Colatitude from +y, longitude from -z towards +x; radians as 3.1415926535 / 180.
    double k_rad = 3.1415926535 / 180.0;
    // The shortened pi has to match the builder's: full pi would move an angle of 90 degrees by
    // about 4.5e-11, outside this tolerance.
    EXPECT_NEAR(std::acos(p[1] / radius), k.colat * k_rad, 1e-12);
    EXPECT_NEAR(std::atan2(p[0], -p[2]), k.lon * k_rad, 1e-12);
  }
  // Longitude 0 faces -z, 90 degrees east faces +x.
  MeshRun axes(2, 2);
  axes.ctx->coordinate_mode = COORDINATE_GEOCENTRIC;
  axes.ctx->west_lon = 0.0;
  axes.ctx->east_lon = 90.0;
  // Both rows lie on the equator and scale_y is 0, so the position depends on longitude alone. The
  // edges are set here because MeshRun's constructor has already derived them from the centre and
  // widths.
  axes.ctx->north_colat = axes.ctx->south_colat = 90.0;
  axes.ctx->scale_y = 0.0;
  ASSERT_EQ(axes.build(), RESULT_OK);
  EXPECT_NEAR(axes.edit.points[axes.point(0, 0)][2], -6400000.0, 1e-3);
  EXPECT_NEAR(axes.edit.points[axes.point(1, 0)][0], 6400000.0, 1e-3);
}

TEST(MeshPoints, ScaleYZeroFlattensBothModes) {
  for (int mode : {COORDINATE_PROJECTION, COORDINATE_GEOCENTRIC}) {
    MeshRun run(4, 3);
    run.ctx->coordinate_mode = mode;
    run.ctx->scale_y = 0.0;
    ASSERT_EQ(run.build(), RESULT_OK);
    for (const auto &p : run.edit.points) {
      if (mode == COORDINATE_PROJECTION)
        EXPECT_EQ(p[1], 0.0);
      else
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 6400000.0, 1e-6);
    }
  }
}

// A scale that takes a position beyond single precision (which every saved mesh uses), or
// makes it not a number, is refused before the edit begins; the largest that fits is taken.
TEST(MeshPoints, AScaleBeyondTheRangeOfPositionsIsRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    int mode;
    double x, y, z;
    bool sea;
    int code;
  } cases[] = {
      {COORDINATE_PROJECTION, 1e300, 1, 1, false, RESULT_REPORTED},
      {COORDINATE_PROJECTION, 1, 1e308, 1, false, RESULT_REPORTED},
      {COORDINATE_PROJECTION, 1, 1, 1e308, false, RESULT_REPORTED},
      {COORDINATE_PROJECTION, inf, 1, 1, false, RESULT_REPORTED},
      {COORDINATE_GEOCENTRIC, 1, 1e300, 1, false, RESULT_REPORTED},
      {COORDINATE_GEOCENTRIC, 1e308, 1, 1e308, false, RESULT_OK},  // only y scales there
      {COORDINATE_PROJECTION, 1e30, 1e30, 1e30, false, RESULT_OK},
      {COORDINATE_PROJECTION, 1, 1e36, 1, true, RESULT_REPORTED},  // sea level -1e3 x 1e36
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << ": " << k.x << " " << k.y << " " << k.z);
    MeshRun run(4, 3);
    run.ctx->coordinate_mode = k.mode;
    run.ctx->scale_x = k.x;
    run.ctx->scale_y = k.y;
    run.ctx->scale_z = k.z;
    run.ctx->make_sea_polygon = k.sea;
    run.ctx->sea_level = -1000.0;
    // Leaves one position without data, so that the sea level is used. The highest elevation, 132,
    // times 1e36 is 1.32e38 and fits in a float, whose largest value is about 3.4e38; -1000 times
    // 1e36 is -1e39 and does not. The refusal therefore comes from the sea point.
    if (k.sea) run.ctx->grid_count[0][0] = 0;
    EXPECT_EQ(run.build(), k.code);
    if (k.code == RESULT_OK) {
      EXPECT_EQ(run.edit.points.size(), 12u);
      for (const auto &p : run.edit.points)
        for (double v : p) EXPECT_LE(std::fabs(v), std::numeric_limits<float>::max());
    } else {
      // A begun edit would have recorded a B, so an empty string shows that the range check comes
      // first.
      EXPECT_EQ(run.edit.calls, "") << "no edit begun";
      ASSERT_EQ(shown_messages().size(), 1u);
      EXPECT_EQ(shown_messages()[0], "error: Scale too large.");
    }
  }
}

TEST(MeshPoints, PositionsWithoutDataFollowSeaPolygon) {
  for (int mode : {COORDINATE_PROJECTION, COORDINATE_GEOCENTRIC}) {
    for (int sea : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " sea " << sea);
      MeshRun run(3, 3, true);
      run.ctx->coordinate_mode = mode;
      run.ctx->make_sea_polygon = sea;
      run.ctx->make_vertex_colors = 1;
      run.ctx->sea_level = -20.0;
      run.ctx->scale_y = 2.0;
      run.clear(1, 1);
      ASSERT_EQ(run.build(), RESULT_OK);
      if (!sea) {
        EXPECT_EQ(run.edit.points.size(), 8u);
        EXPECT_EQ(run.edit.rgb.size(), 8u) << "no map values for a missing point";
        EXPECT_EQ(run.edit.uv.size(), 8u);
        // point() no longer applies here: with (1, 1) missing, index 1 * 3 + 1 = 4 belongs to
        // position (1, 2).
        continue;
      }
      ASSERT_EQ(run.edit.points.size(), 9u);
      // The empty position stands at the sea level times scale_y, -20 x 2 = -40, taken as a height
      // or as an offset from the sphere's radius.
      const auto &p = run.edit.points[run.point(1, 1)];
      if (mode == COORDINATE_PROJECTION)
        EXPECT_EQ(p[1], -40.0);
      else
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 6400000.0 - 40.0, 1e-6);
      for (int i = 0; i < 3; i++)
        EXPECT_EQ(run.edit.rgb[run.point(1, 1)][i], ramp(run.ctx, RAMP_SEA, i));
    }
  }
}

/* ---- Vertex colours and UVs ---------------------------------------------------------- */

TEST(MeshColours, RampEndsAndSpecialCases) {
  MeshRun run(3, 2);
  ImportContext *ctx = run.ctx;
  ctx->make_vertex_colors = 1;
  // Means: 0 at the bottom, 400 at the top, 100 and 300 a quarter and three quarters up,
  // one negative mean, one without data.
  run.set(0, 0, 0.0);
  run.set(0, 1, 100.0);
  run.set(1, 0, 300.0);
  run.set(1, 1, 400.0);
  run.set(2, 0, -50.0);
  run.clear(2, 1);
  ASSERT_EQ(run.build(), RESULT_OK);
  auto colour = [&](int c, int r) { return run.edit.rgb.at(run.point(c, r)); };
  // The range counts every position with data, the negative one too: -50 .. 400.
  double lo = -50.0, span = 450.0;
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(colour(2, 0)[i], ramp(ctx, RAMP_SEA, i)) << "a negative mean is sea";
    EXPECT_EQ(colour(2, 1)[i], ramp(ctx, RAMP_SEA, i)) << "no data is sea";
    double t = (400.0 - lo) / span * 4.0;  // 4: clamped
    ASSERT_EQ(t, 4.0);
    // The position in the range is capped at 3.999999f, so the highest mean gets entry 4 plus just
    // under the whole step to entry 5; uncapped, the interpolation would need an entry 6. The
    // float is widened before the arithmetic because the double 3.999999 would give a slightly
    // different sum, and the comparison is exact.
    double top = ctx->ramp_colors[4][i] + ((double)3.999999f + 1.0 - 4.0) *
                                              (ctx->ramp_colors[5][i] - ctx->ramp_colors[4][i]);
    EXPECT_EQ(colour(1, 1)[i], (float)top);
    EXPECT_NE(colour(1, 1)[i], ramp(ctx, RAMP_HIGH, i));
    // A mean of 100 is (100 + 50) / 450 x 4 = 1.333 up the range; adding 1 to pass over the sea
    // entry gives 2.333, a third of the way from entry 2 to entry 3.
    double s = (100.0 - lo) / span * 4.0 + 1.0;
    int k = (int)s;
    EXPECT_EQ(colour(0, 1)[i],
              (float)(ctx->ramp_colors[k][i] +
                      (s - k) * (ctx->ramp_colors[k + 1][i] - ctx->ramp_colors[k][i])));
  }

  // With the negative mean gone, the lowest mean is exactly "Low" and three quarters up is
  // exactly the fourth entry.
  MeshRun plain(2, 2);
  plain.ctx->make_vertex_colors = 1;
  plain.set(0, 0, 0.0);
  plain.set(0, 1, 100.0);
  plain.set(1, 0, 300.0);
  plain.set(1, 1, 400.0);
  ASSERT_EQ(plain.build(), RESULT_OK);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(plain.edit.rgb.at(plain.point(0, 0))[i], ramp(plain.ctx, RAMP_LOW, i));
    // 300 out of 400 gives t = 3 and s = 4 with no remainder, so entry 4 comes out unmixed.
    EXPECT_EQ(plain.edit.rgb.at(plain.point(1, 0))[i], ramp(plain.ctx, 4, i));
  }
}

// Equal means make the span 0, and the position in the range would be 0 / 0; the lowest colour is
// expected instead.
TEST(MeshColours, OneElevationEverywhereIsLow) {
  MeshRun run(3, 3);
  run.ctx->make_vertex_colors = 1;
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) run.set(c, r, 250.0);
  run.clear(2, 2);  // still sea
  ASSERT_EQ(run.build(), RESULT_OK);
  // The cleared position still has a point and a colour, because the sea polygon is on by default.
  ASSERT_EQ(run.edit.rgb.size(), 9u);
  for (const auto &entry : run.edit.rgb)
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(entry.second[i],
                ramp(run.ctx, entry.first == run.point(2, 2) ? RAMP_SEA : RAMP_LOW, i));
}

TEST(MeshUv, CornersAndAOnePointWideGrid) {
  MeshRun run(5, 3, true);
  ASSERT_EQ(run.build(), RESULT_OK);
  // U is c / (cols - 1) and V is r / (rows - 1), so V grows northwards. Position (1, 1) of 5 x 3
  // gives 1/4 and 1/2, which a float holds exactly.
  EXPECT_EQ(run.edit.uv.at(run.point(0, 0)), (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(run.edit.uv.at(run.point(4, 2)), (std::array<float, 2>{1.0f, 1.0f}));
  EXPECT_EQ(run.edit.uv.at(run.point(1, 1)), (std::array<float, 2>{0.25f, 0.5f}));

  // One point across (the caps give it for an area narrower than two samples): finite points
  // in the middle of the area, UV 0.5 along that direction, and no polygons.
  for (int mode : {COORDINATE_PROJECTION, COORDINATE_GEOCENTRIC}) {
    // With one point across, cols - 1 or rows - 1 is 0, so dividing by it as above would give NaN.
    for (auto dims :
         {std::array<int, 2>{1, 4}, std::array<int, 2>{4, 1}, std::array<int, 2>{1, 1}}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " " << dims[0] << "x" << dims[1]);
      MeshRun one(dims[0], dims[1], true);
      one.ctx->coordinate_mode = mode;
      one.ctx->make_vertex_colors = 1;
      ASSERT_EQ(one.build(), RESULT_OK);
      ASSERT_EQ(one.edit.points.size(), (size_t)(dims[0] * dims[1]));
      EXPECT_TRUE(one.edit.polys.empty());
      for (const auto &p : one.edit.points)
        for (double v : p) EXPECT_TRUE(std::isfinite(v));
      for (const auto &uv : one.edit.uv)
        for (float v : uv.second) EXPECT_TRUE(std::isfinite(v));
      if (dims[0] == 1) {
        EXPECT_EQ(one.edit.uv.at(0)[0], 0.5f);
      }
      if (dims[1] == 1) {
        EXPECT_EQ(one.edit.uv.at(0)[1], 0.5f);
      }
      const auto &p = one.edit.points[0];
      if (mode == COORDINATE_PROJECTION && dims[0] == 1) {
        EXPECT_EQ(p[0], 0.0);
      }
      if (mode == COORDINATE_GEOCENTRIC && dims[0] == 1) {
        // On the sphere a single column stands on the middle longitude, not on the western edge.
        double mid = (one.ctx->west_lon + one.ctx->east_lon) / 2 * (3.1415926535 / 180.0);
        EXPECT_NEAR(std::atan2(p[0], -p[2]), mid, 1e-12);
      }
    }
  }
}

/* ---- Failures ------------------------------------------------------------------------ */

TEST(MeshBuildFailures, CodesAndTheEditEndedOnce) {
  struct Case {
    const char *name;
    int coordinate_mode;
    bool refuse_edit;
    int points_before_failure;
    int code;
    const char *calls; /* prefix of the calls; the build makes no call after done */
  } cases[] = {
      {"no edit", 0, true, -1, RESULT_NO_LOCAL, "B"},
      {"unknown mode", 3, false, -1, RESULT_QUIET, "BD"},
      {"host refuses a point", 0, false, 2, RESULT_QUIET, "BPPPD"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    MeshRun run(3, 3);
    run.ctx->coordinate_mode = k.coordinate_mode;
    run.host.refuse_edit = k.refuse_edit;
    run.host.points_before_failure = k.points_before_failure;
    EXPECT_EQ(run.build(), k.code);
    EXPECT_EQ(run.edit.calls, k.calls);
  }
}
