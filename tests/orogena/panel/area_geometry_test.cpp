// Area geometry: normalisation, kilometre widths, canvas / preview / degree mapping, the
// rubber band and the caps at OK.
#include "orogena/panel/area_geometry.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <memory>

#include "orogena/core/module_state.h"

namespace {

// The context is allocated with calloc, so it has to go back through free; the default deleter of
// unique_ptr would use delete, which does not match that allocation.
struct FreeDeleter {
  void operator()(void *p) const { free(p); }
};

// The defaults ask the host where images go; these tests need no folder.
const char *no_folder(const char *) {
  return nullptr;
}

// Each test runs on a fixture object of its own, so contexts never carry edits from one test to
// the next. The usual course is slot() to choose data type and view, band() to place the corners,
// then the function under test, which works in place on ctx.
class AreaGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zero filling gives a known value to whatever the defaults do not set. No constructor runs
    // here, so ImportContext has to remain a plain struct that is usable as zeroed memory.
    ctx_.reset(static_cast<ImportContext *>(calloc(1, sizeof(ImportContext))));
    ctx = ctx_.get();
    // The callback must be in place before set_context_defaults, because calloc left the pointer
    // null and the defaults call through it.
    ctx->dir_info = no_folder;
    set_context_defaults(ctx);  // the area, grid and views of a first activation
  }

  // Sets the current data type's view and band.
  PreviewSlot &slot(int32_t type, int32_t zoom, int32_t view_x, int32_t view_y) {
    // Selecting the type here also decides which slot band() writes to, so slot() comes first
    // whenever the type changes. The band already stored in the slot is left alone.
    ctx->data_type = type;
    PreviewSlot &s = ctx->preview[type];
    s.zoom = zoom;
    s.view_x = view_x;
    s.view_y = view_y;
    return s;
  }
  // Corners are canvas pixels relative to the view, not preview pixels. They may come in either
  // order, and two equal corners stand for a click.
  void band(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    PreviewSlot &s = ctx->preview[ctx->data_type];
    s.band_x0 = x0;
    s.band_y0 = y0;
    s.band_x1 = x1;
    s.band_y1 = y1;
  }

  std::unique_ptr<ImportContext, FreeDeleter> ctx_;
  // Non-owning alias of ctx_, valid for the life of the fixture.
  ImportContext *ctx = nullptr;
};

// Checks both forms held in the record: the signed decimal value, and the sign flag with unsigned
// whole fields. For -170 that means negative 1 and deg 170. Comparison is exact, so callers pass
// values that doubles represent exactly.
void expect_angle(const AngleRecord &a, double degrees, int negative, int deg, int min, int sec) {
  EXPECT_EQ(a.degrees, degrees);
  EXPECT_EQ(a.negative, negative);
  EXPECT_EQ(a.deg, deg);
  EXPECT_EQ(a.min, min);
  EXPECT_EQ(a.sec, sec);
}

/* ---- normalize_area ----------------------------------------------------------------------- */

TEST_F(AreaGeometry, NormalizeLimitsCentreAndLatitudeWidthOnly) {
  set_dms(&ctx->center_lat, 1, 95, 0, 0);   // South 95
  set_dms(&ctx->center_lon, 0, 190, 0, 0);  // East 190
  set_dms(&ctx->lat_width, 0, 200, 0, 0);
  set_dms(&ctx->lon_width, 0, 300, 0, 0);
  normalize_area(ctx);
  // Latitude is clamped while longitude wraps: South 95 stops at -90, but East 190 becomes 190 -
  // 360 = -170.
  expect_angle(ctx->center_lat, -90.0, 1, 90, 0, 0);
  expect_angle(ctx->center_lon, -170.0, 1, 170, 0, 0);
  expect_angle(ctx->lat_width, 180.0, 0, 180, 0, 0);
  expect_angle(ctx->lon_width, 300.0, 0, 300, 0, 0);  // not limited below 360

  // The longitude range is half open, -180 included and 180 excluded, so the same meridian has a
  // single representation.
  set_dms(&ctx->center_lon, 0, 180, 0, 0);
  normalize_area(ctx);
  expect_angle(ctx->center_lon, -180.0, 1, 180, 0, 0);
}

TEST_F(AreaGeometry, NormalizeDerivesKilometresAndEdges) {
  set_degrees(&ctx->center_lon, 140.5);
  set_degrees(&ctx->center_lat, -38.0);
  set_degrees(&ctx->lon_width, 1.0);
  set_degrees(&ctx->lat_width, 2.0);
  normalize_area(ctx);
  // The factors are fixed at 80 km per degree of longitude and 120 km per degree of latitude. They
  // do not shrink with latitude: at 38 South one degree of longitude still gives 80.
  EXPECT_EQ(ctx->lon_width_km, 80.0);
  EXPECT_EQ(ctx->lat_width_km, 240.0);
  EXPECT_EQ(ctx->west_lon, 140.0);
  EXPECT_EQ(ctx->east_lon, 141.0);
  EXPECT_EQ(ctx->north_colat, 127.0);  // 90 - (-37)
  EXPECT_EQ(ctx->south_colat, 129.0);  // 90 - (-39)
}

TEST_F(AreaGeometry, EdgesMayPassThePoleAndTheMeridian) {
  set_degrees(&ctx->center_lon, 179.5);
  set_degrees(&ctx->center_lat, 89.0);
  set_degrees(&ctx->lon_width, 2.0);
  set_degrees(&ctx->lat_width, 4.0);
  normalize_area(ctx);
  // Only the centre is brought into range; the edges are plain centre plus or minus half the
  // width. Here 179.5 + 1 stays 180.5, and 89 + 2 = 91 North gives a colatitude of -1. Code that
  // uses the edges must accept such values.
  EXPECT_EQ(ctx->west_lon, 178.5);
  EXPECT_EQ(ctx->east_lon, 180.5);
  EXPECT_EQ(ctx->north_colat, -1.0);
  EXPECT_EQ(ctx->south_colat, 3.0);
  EXPECT_EQ(ctx->center_lat.degrees, 89.0);
}

/* ---- kilometre widths, GSI limit, narrowest width ----------------------------------------- */

TEST_F(AreaGeometry, KilometreRoundTrip) {
  set_lon_width_km(ctx, 100.0);
  EXPECT_EQ(ctx->lon_width.degrees, 1.25);
  EXPECT_EQ(ctx->lon_width_km, 100.0);
  normalize_area(ctx);
  EXPECT_EQ(ctx->lon_width_km, 100.0);

  set_lat_width_km(ctx, 100.0);
  // The expected value multiplies by the rounded reciprocal of 120 instead of dividing by 120,
  // since the two can differ in the last bit and this comparison is exact.
  EXPECT_EQ(ctx->lat_width.degrees, 100.0 * 0.008333333333333333);
  normalize_area(ctx);
  // The value comes back as the new degrees times 120, not as typed.
  EXPECT_EQ(ctx->lat_width_km, ctx->lat_width.degrees * 120.0);
  EXPECT_NEAR(ctx->lat_width_km, 100.0, 1e-12);
  EXPECT_EQ(ctx->lon_width.degrees, 1.25);  // the other width is untouched
}

TEST_F(AreaGeometry, NegativeKilometresReverseTheEdgesUntilTheDegreesAreRead) {
  set_degrees(&ctx->center_lon, 140.0);
  set_lon_width_km(ctx, -80.0);
  normalize_area(ctx);
  EXPECT_EQ(ctx->lon_width.degrees, -1.0);
  // Half of a width of -1 is subtracted from the centre, 140 - (-0.5) = 140.5, so west ends up
  // east of east.
  EXPECT_EQ(ctx->west_lon, 140.5);
  EXPECT_EQ(ctx->east_lon, 139.5);
  // The degree fields show only the magnitude; reading them gives the width back.
  set_dms(&ctx->lon_width, 0, ctx->lon_width.deg, ctx->lon_width.min, ctx->lon_width.sec);
  // The edges are derived values, so they stay reversed until the area is normalised again after
  // the width changes.
  normalize_area(ctx);
  EXPECT_EQ(ctx->lon_width.degrees, 1.0);
  EXPECT_EQ(ctx->west_lon, 139.5);
}

TEST_F(AreaGeometry, KilometreEntriesThatAreNotNumbersChangeNothing) {
  set_lon_width_km(ctx, NAN);
  set_lat_width_km(ctx, NAN);
  // Both widths still hold their default of one degree, so NaN was dropped before it could reach
  // the stored angle.
  EXPECT_EQ(ctx->lon_width.degrees, 1.0);
  EXPECT_EQ(ctx->lat_width.degrees, 1.0);
  set_lon_width_km(ctx, INFINITY);
  set_lat_width_km(ctx, -INFINITY);
  normalize_area(ctx);
  // Unlike NaN, an infinite entry is accepted and ends at the limit with its sign kept. The
  // kilometres then follow from the limited degrees: 360 x 80 = 28800.
  EXPECT_EQ(ctx->lon_width.degrees, 360.0);
  EXPECT_EQ(ctx->lat_width.degrees, -180.0);  // the latitude width is held to 180
  EXPECT_EQ(ctx->lon_width_km, 28800.0);
}

TEST_F(AreaGeometry, GsiWidthLimitAppliesToGsiOnly) {
  const struct {
    int32_t type;
    double lon, lat, want_lon, want_lat;
  } cases[] = {
      {DATA_TYPE_GSI_MEM, 45.0, 31.0, 30.0, 30.0},
      {DATA_TYPE_GSI_MEM, 30.0, 29.5, 30.0, 29.5},
      {DATA_TYPE_GTOPO30, 45.0, 31.0, 45.0, 31.0},
      {2, 45.0, 31.0, 45.0, 31.0},
  };
  for (const auto &c : cases) {
    ctx->data_type = c.type;
    set_degrees(&ctx->lon_width, c.lon);
    set_degrees(&ctx->lat_width, c.lat);
    // The limit acts on each axis separately and includes its bound: 30 stays 30, and 29.5 beside
    // it is not raised.
    limit_gsi_widths(ctx);
    EXPECT_EQ(ctx->lon_width.degrees, c.want_lon) << "type " << c.type;
    EXPECT_EQ(ctx->lat_width.degrees, c.want_lat) << "type " << c.type;
  }
  // The last case ran with type 2 and 45 degrees, so the whole-degree field must show the
  // unlimited width too.
  EXPECT_EQ(ctx->lon_width.deg, 45);
}

TEST_F(AreaGeometry, OneArcSecondIsTheNarrowestArea) {
  set_dms(&ctx->lon_width, 0, 0, 0, 1);
  set_dms(&ctx->lat_width, 0, 0, 0, 1);
  EXPECT_FALSE(area_too_narrow(ctx));
  // Longitude is still one second wide, so a single flat axis is enough for refusal.
  set_dms(&ctx->lat_width, 0, 0, 0, 0);
  EXPECT_TRUE(area_too_narrow(ctx));
  set_dms(&ctx->lat_width, 0, 1, 0, 0);
  // The sign counts, not the magnitude: a width of -1 degree is far wider than a second in size,
  // yet it is refused.
  set_degrees(&ctx->lon_width, -1.0);
  EXPECT_TRUE(area_too_narrow(ctx));
}

/* ---- conversions ------------------------------------------------------------------------- */

TEST_F(AreaGeometry, ZoomFactors) {
  // The factor is the number of preview pixels under one canvas pixel, 16 / 2^zoom. Zoom levels
  // outside 0 to 7 take the value of the nearest end.
  const double want[] = {16, 8, 4, 2, 1, 0.5, 0.25, 0.125};
  for (int z = 0; z < 8; z++) EXPECT_EQ(zoom_factor(z), want[z]) << z;
  EXPECT_EQ(zoom_factor(-3), 16.0);
  EXPECT_EQ(zoom_factor(9), 0.125);
}

TEST_F(AreaGeometry, WorldCanvasAtZoomZero) {
  double lon, lat;
  slot(DATA_TYPE_GTOPO30, 0, 0, 0);
  ASSERT_EQ(canvas_to_geo(ctx, DATA_TYPE_GTOPO30, 0, 64, &lon, &lat), RESULT_OK);
  EXPECT_EQ(lon, -180.0);
  EXPECT_EQ(lat, 90.0);  // canvas row 64 is preview row 1024
  // Row 192 is preview row 192 x 16 = 3072, and 180 - 3072 x 0.087890625 = -90. The globe
  // therefore fills only canvas rows 64 to 192 of the 256 at this zoom.
  canvas_to_geo(ctx, DATA_TYPE_GTOPO30, 1, 192, &lon, &lat);
  EXPECT_EQ(lon, -178.59375);  // one canvas pixel, 16 columns, 1.40625 degrees
  EXPECT_EQ(lat, -90.0);
  slot(DATA_TYPE_GTOPO30, 0, 128, 0);  // the starting view begins at 0 E
  canvas_to_geo(ctx, DATA_TYPE_GTOPO30, 0, 0, &lon, &lat);
  EXPECT_EQ(lon, 0.0);
  slot(DATA_TYPE_GTOPO30, 0, 128 - 256, 0);  // wrapped by one image width: 360 degrees off
  canvas_to_geo(ctx, DATA_TYPE_GTOPO30, 0, 0, &lon, &lat);
  // The conversion does not wrap longitude; callers that need the -180 to 180 range have to wrap
  // the result themselves.
  EXPECT_EQ(lon, -360.0);
}

TEST_F(AreaGeometry, CanvasGeoRoundTripBothDataTypes) {
  const struct {
    int32_t type, zoom, view_x, view_y;
  } views[] = {{0, 0, 0, 0},   {0, 3, 700, 1200},  {0, 7, 30000, 5},
               {1, 0, 128, 0}, {1, 4, 4000, 2500}, {1, 7, -20, 300000}};
  // Some of these views lie far outside the map: view_y 300000 at zoom 7 is preview row 37500,
  // thousands of degrees south. The round trip holds only while neither conversion clamps or
  // wraps.
  for (const auto &v : views) {
    slot(v.type, v.zoom, v.view_x, v.view_y);
    for (double x = 0; x <= 256; x += 0.5) {
      double lon, lat, bx, by;
      // The row runs against the column, so an exchange of the two axes would show everywhere but
      // at the middle.
      ASSERT_EQ(canvas_to_geo(ctx, v.type, x, 256 - x, &lon, &lat), RESULT_OK);
      ASSERT_EQ(geo_to_canvas(ctx, v.type, lon, lat, &bx, &by), RESULT_OK);
      ASSERT_NEAR(bx, x, 1e-6) << "type " << v.type << " zoom " << v.zoom;
      ASSERT_NEAR(by, 256 - x, 1e-6) << "type " << v.type << " zoom " << v.zoom;
    }
  }
  // Marker values: an unknown data type must return RESULT_QUIET and leave both outputs as they
  // were.
  double lon = 7, lat = 8;
  EXPECT_EQ(canvas_to_geo(ctx, 2, 0, 0, &lon, &lat), RESULT_QUIET);
  EXPECT_EQ(geo_to_canvas(ctx, -1, 0, 0, &lon, &lat), RESULT_QUIET);
  EXPECT_EQ(lon, 7);
  EXPECT_EQ(lat, 8);
}

/* ---- area_from_band ---------------------------------------------------------------------- */

// The band's corners as the formulas write them, for comparison bit for bit.
void literal_band(int32_t type, const PreviewSlot &s, double *lon_a, double *lat_a, double *lon_b,
                  double *lat_b) {
  // Worked out here without zoom_factor, so that the expected values do not depend on the code
  // under test. The shift has no range check, so zoom must be 0 to 7.
  double f = 16.0 / (double)(1 << s.zoom);
  // The world scale is 360 / 4096 degrees per preview pixel on both axes. The other branch spans
  // 34 degrees of longitude and 22 of latitude over 4096 pixels, starting from 124 E 46 N.
  if (type == 1) {
    const double k = 0.087890625;
    *lon_a = ((double)s.view_x + s.band_x0) * f * k - 180;
    *lon_b = ((double)s.view_x + s.band_x1) * f * k - 180;
    *lat_a = 180 - ((double)s.view_y + s.band_y0) * f * k;
    *lat_b = 180 - ((double)s.view_y + s.band_y1) * f * k;
  } else {
    *lon_a = 124 + ((double)s.view_x + s.band_x0) * f * 0.00830078125;
    *lon_b = 124 + ((double)s.view_x + s.band_x1) * f * 0.00830078125;
    *lat_a = 46 - ((double)s.view_y + s.band_y0) * f * 0.00537109375;
    *lat_b = 46 - ((double)s.view_y + s.band_y1) * f * 0.00537109375;
  }
  *lat_a = fmax(-90.0, fmin(90.0, *lat_a));
  *lat_b = fmax(-90.0, fmin(90.0, *lat_b));
}

TEST_F(AreaGeometry, BandToAreaFollowsTheFormulasForBothDataTypes) {
  // Two of the bands are dragged from right to left, so the widths must come out positive
  // whichever corner was pressed first.
  const struct {
    int32_t type, zoom, view_x, view_y, x0, y0, x1, y1;
  } bands[] = {
      {0, 0, 0, 0, 0, 0, 128, 128},       {0, 2, 300, 100, 17, 250, 3, 9},
      {0, 7, 32000, 31000, 0, 0, 256, 1}, {1, 0, 128, 0, 10, 70, 90, 150},
      {1, 3, 1000, 900, 255, 0, 0, 255},  {1, 6, 16000, 12000, 1, 2, 3, 200},
  };
  for (const auto &b : bands) {
    slot(b.type, b.zoom, b.view_x, b.view_y);
    band(b.x0, b.y0, b.x1, b.y1);
    double la, pa, lb, pb;
    literal_band(b.type, ctx->preview[b.type], &la, &pa, &lb, &pb);
    ASSERT_EQ(area_from_band(ctx), RESULT_OK);
    double lon = (la + lb) * 0.5;
    // Only the world map wraps its centre; the other type keeps the plain midpoint.
    if (b.type == 1) {
      while (lon < -180) lon += 360;
      while (lon >= 180) lon -= 360;
    }
    SCOPED_TRACE(testing::Message() << "type " << b.type << " zoom " << b.zoom);
    EXPECT_EQ(ctx->center_lon.degrees, lon);
    EXPECT_EQ(ctx->center_lat.degrees, (pa + pb) * 0.5);
    // The width is taken from the unwrapped corners. Wrapping them first would turn a narrow band
    // across the 180 meridian into one nearly round the globe.
    EXPECT_EQ(ctx->lon_width.degrees, fabs(la - lb));
    EXPECT_EQ(ctx->lat_width.degrees, fabs(pa - pb));
    EXPECT_EQ(ctx->lon_width_km, ctx->lon_width.degrees * 80);
    EXPECT_EQ(ctx->lat_width_km, ctx->lat_width.degrees * 120);
  }
}

TEST_F(AreaGeometry, GsiBandOverHalfTheMap) {
  slot(DATA_TYPE_GSI_MEM, 0, 0, 0);
  // At zoom 0, 128 canvas pixels are 2048 preview pixels: 2048 x 0.00830078125 = 17 degrees of
  // longitude and 2048 x 0.00537109375 = 11 of latitude.
  band(0, 0, 128, 128);
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lon.degrees, 132.5);  // 124 .. 141
  EXPECT_EQ(ctx->center_lat.degrees, 40.5);   // 46 .. 35
  EXPECT_EQ(ctx->lon_width.degrees, 17.0);
  EXPECT_EQ(ctx->lat_width.degrees, 11.0);
  EXPECT_EQ(ctx->lat_width_km, 1320.0);
}

TEST_F(AreaGeometry, ClickWithoutDragMovesOnlyTheCentre) {
  set_degrees(&ctx->lon_width, 2.5);
  set_degrees(&ctx->lat_width, 1.5);
  // set_degrees receives only the angle record, so the matching kilometres are stored by hand: 2.5
  // x 80 and 1.5 x 120.
  ctx->lon_width_km = 200;
  ctx->lat_width_km = 180;
  slot(DATA_TYPE_GTOPO30, 0, 128, 0);
  band(16, 96, 16, 96);
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lon.degrees, 22.5);  // 16 x 16 columns east of 0
  EXPECT_EQ(ctx->center_lat.degrees, 45.0);  // preview row 1536
  EXPECT_EQ(ctx->lon_width.degrees, 2.5);
  EXPECT_EQ(ctx->lat_width.degrees, 1.5);
  EXPECT_EQ(ctx->lon_width_km, 200);
  EXPECT_EQ(ctx->lat_width_km, 180);
}

TEST_F(AreaGeometry, HorizontalDragGivesZeroHeightThatOkRefuses) {
  slot(DATA_TYPE_GTOPO30, 0, 128, 0);
  // Corners that differ on one axis already count as a drag, so the flat height is stored as 0
  // instead of keeping the old width. The length is 10 x 16 x 0.087890625 = 14.0625 degrees.
  band(10, 100, 20, 100);
  area_from_band(ctx);
  EXPECT_EQ(ctx->lon_width.degrees, 14.0625);
  EXPECT_EQ(ctx->lat_width.degrees, 0.0);
  EXPECT_EQ(ctx->lat_width_km, 0.0);
  EXPECT_TRUE(area_too_narrow(ctx));
}

TEST_F(AreaGeometry, BandBeyondThePolesIsHeldAtThem) {
  slot(DATA_TYPE_GTOPO30, 0, 128, 0);
  band(0, 0, 10, 250);  // rows 0 and 4000: far above 90 N and below 90 S
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lat.degrees, 0.0);
  EXPECT_EQ(ctx->lat_width.degrees, 180.0);
  band(0, 10, 0, 30);  // both corners above the north pole: a click at 90 N
  set_degrees(&ctx->lat_width, 3.0);
  // The rows differ, 10 and 30, but both latitudes are clamped to 90 before the corners are
  // compared. Whether it is a click is therefore decided on degrees, not on raw pixels, and the
  // width of 3 survives.
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lat.degrees, 90.0);
  EXPECT_EQ(ctx->lat_width.degrees, 3.0);
}

TEST_F(AreaGeometry, WorldBandCentreWrapsAcrossTheMeridian) {
  // The band crosses 180: from 174.375 E to 185.625 E, centre 180 -> 180 W.
  slot(DATA_TYPE_GTOPO30, 0, 128, 0);
  // Column (128 + 124) x 16 = 4032 gives 354.375 - 180 = 174.375, and column 4160 gives 185.625.
  band(124, 100, 132, 110);
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lon.degrees, -180.0);
  EXPECT_EQ(ctx->lon_width.degrees, 11.25);
  // A view scrolled by whole turns gives the same centre.
  slot(DATA_TYPE_GTOPO30, 0, 128 + 256 * 3, 0);
  // The band is still the one set above, because slot() changes only zoom and view.
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lon.degrees, -180.0);
  // A million turns the other way. Multiplied by 16 this view no longer fits in 32 bits, so the
  // product has to be formed in double.
  slot(DATA_TYPE_GTOPO30, 0, 128 - 256 * 1000000, 0);
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lon.degrees, -180.0);
  EXPECT_EQ(ctx->lon_width.degrees, 11.25);
}

TEST_F(AreaGeometry, UnknownDataTypeBandChangesNothing) {
  // The type is set directly, since slot() and band() would use 2 as an index into preview.
  ctx->data_type = 2;
  AngleRecord before = ctx->center_lon;
  area_from_band(ctx);
  EXPECT_EQ(ctx->center_lon.degrees, before.degrees);
  EXPECT_EQ(ctx->lon_width.degrees, 1.0);
}

/* ---- confirmation caps ------------------------------------------------------------------- */

TEST_F(AreaGeometry, ConfirmationCaps) {
  // Source counts are width times samples per degree: 1600 by 2400 for GSI, 120 both ways for
  // GTOPO30. When either grid count exceeds 0.99 of its source count, both are replaced, which can
  // also raise one: 50 x 50 over 600 x 48 becomes 600 x 48. Texture size is held to the smaller
  // source count, as 1024 to 160 in the first case.
  const struct {
    const char *what;
    int32_t type;
    double lon, lat;
    int32_t cols, rows, tex;
    int32_t want_cols, want_rows, want_tex;
  } cases[] = {
      {"GSI fine mesh raised on the other axis", 0, 0.1, 1.0, 200, 50, 1024, 160, 2400, 160},
      {"GTOPO30 5 x 5, texture capped", 1, 5.0, 5.0, 512, 512, 1024, 512, 512, 600},
      {"at 0.99 x count nothing changes", 1, 5.0, 5.0, 594, 594, 594, 594, 594, 594},
      {"just above 0.99 x count", 1, 5.0, 5.0, 595, 10, 10, 600, 600, 10},
      {"one axis low raises both", 1, 5.0, 0.4, 50, 50, 40, 600, 48, 40},
      {"20 arc-seconds: to 0", 1, 20.0 / 3600, 1.0, 10, 10, 1024, 0, 120, 0},
      {"GSI wide area keeps the panel's values", 0, 1.0, 1.0, 512, 512, 1024, 512, 512, 1024},
      {"unknown data type", 2, 0.001, 0.001, 512, 512, 1024, 512, 512, 1024},
  };
  for (const auto &c : cases) {
    ctx->data_type = c.type;
    set_degrees(&ctx->lon_width, c.lon);
    set_degrees(&ctx->lat_width, c.lat);
    // All three values are overwritten in place by the call, so every case sets them afresh.
    ctx->grid_cols = c.cols;
    ctx->grid_rows = c.rows;
    ctx->texture_size = c.tex;
    apply_confirmation_caps(ctx);
    EXPECT_EQ(ctx->grid_cols, c.want_cols) << c.what;
    EXPECT_EQ(ctx->grid_rows, c.want_rows) << c.what;
    EXPECT_EQ(ctx->texture_size, c.want_tex) << c.what;
  }
}

TEST_F(AreaGeometry, SampleCountsTruncate) {
  int32_t cols = -1, rows = -1;
  ctx->data_type = DATA_TYPE_GSI_MEM;
  set_dms(&ctx->lon_width, 0, 0, 4, 21);  // 0.0725 x 1600 = 115.99999999999999
  set_dms(&ctx->lat_width, 0, 360, 0, 0);
  ASSERT_EQ(source_sample_counts(ctx, &cols, &rows), RESULT_OK);
  // Rounding to nearest would give 116 here; the count must drop the fraction.
  EXPECT_EQ(cols, 115);
  // 360 x 2400: the area was not normalised, so the latitude width is counted as entered and not
  // held to 180.
  EXPECT_EQ(rows, 864000);
  ctx->data_type = 2;
  EXPECT_EQ(source_sample_counts(ctx, &cols, &rows), RESULT_QUIET);
  // The earlier count remains, so a caller must look at the result code before using the outputs.
  EXPECT_EQ(cols, 115);
}

}  // namespace
