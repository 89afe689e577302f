// The map canvas against the host's own services: palette, drawing of both maps, scroll, wrap,
// zoom, the rubber band and the mouse rules.
#include <gtest/gtest.h>

#include "orogena/panel/main_panel.h"
#include "orogena/panel/map_canvas.h"
#include "panel_fixture.h"

namespace {

using namespace panel_test;

Rgb palette(uint8_t v) {
  const uint8_t *p = canvas_palette(v);
  return {p[0], p[1], p[2]};
}

// What canvas pixel shows preview byte (row, col).
Rgb pattern_at(int row, int col) {
  return palette(preview_pattern(row, col));
}

const int kPress = MOUSE_LEFT | MOUSE_DOWN;
const int kDrag = MOUSE_LEFT;
const int kRelease = MOUSE_LEFT;

class MapCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_host();
    ctx = new_context();
    load_pattern(ctx, DATA_TYPE_GSI_MEM);
    load_pattern(ctx, DATA_TYPE_GTOPO30);
  }
  void TearDown() override { free_context(ctx); }

  void fresh_host() {
    host.reset();
    host = std::make_unique<test_host::TestHost>();
  }

  // Runs the panel with `user` acting on it, then cancels.
  void run(std::function<void(modeler::Panel &)> user) {
    host->front.on_panel = [user](modeler::Panel &p) {
      user(p);
      return 0;
    };
    open_area_panel(ctx);
  }
  // The canvas raster's pixel (x, y).
  Rgb pixel(int x, int y) {
    const LWRaster *r = host->rasters.back();
    const uint8_t *p = &r->rgb[(static_cast<size_t>(y) * r->w + x) * 3];
    return {p[0], p[1], p[2]};
  }
  PreviewSlot &slot() { return ctx->preview[ctx->data_type]; }
  // Panel position of canvas pixel (cx, cy).
  static int px(int cx) { return 120 + cx; }
  static int py(int cy) { return 300 + cy; }

  std::unique_ptr<test_host::TestHost> host;
  ImportContext *ctx;
};

TEST(CanvasPalette, RunsFromSeaBlueThroughGreenToRedBrown) {
  struct Entry {
    int v;
    Rgb rgb;
  } entries[] = {{0, {0, 0, 255}},      {1, {65, 255, 63}},   {51, {140, 205, 38}},
                 {102, {217, 154, 13}}, {127, {254, 129, 0}}, {128, {255, 128, 0}},
                 {129, {255, 127, 0}},  {153, {243, 115, 6}}, {204, {218, 90, 19}},
                 {255, {192, 64, 31}}};
  for (const Entry &e : entries) {
    SCOPED_TRACE(e.v);
    EXPECT_EQ(palette(static_cast<uint8_t>(e.v)), e.rgb);
  }
}

TEST_F(MapCanvas, GsiAtZoomZeroShowsTheWholePreview) {
  slot().view_x = 50;
  slot().view_y = 70;
  run([&](modeler::Panel &p) {
    EXPECT_EQ(slot().view_x, 0);
    EXPECT_EQ(slot().view_y, 0);
    for (int k : {0, 17, 255}) {
      SCOPED_TRACE(k);
      EXPECT_EQ(pixel(k, 3), pattern_at(3 * 16, k * 16));
      EXPECT_EQ(pixel(7, k), pattern_at(k * 16, 7 * 16));
      // and the panel shows the canvas where the mouse finds it
      EXPECT_EQ(panel_rgb(p, px(k), py(3)), pattern_at(3 * 16, k * 16));
    }
  });
}

TEST_F(MapCanvas, SlotNotLoadedShowsABlankCanvasAndIgnoresTheMouse) {
  ctx->preview[DATA_TYPE_GSI_MEM].loaded = 0;
  const double lon = ctx->center_lon.degrees;
  run([&](modeler::Panel &p) {
    uint8_t background[3];
    modeler::background_rgb(background);
    EXPECT_EQ(pixel(100, 100), (Rgb{background[0], background[1], background[2]}));
    mouse_button(p, kPress, px(10), py(10));
    mouse_button(p, kRelease, px(10), py(10));
  });
  EXPECT_EQ(ctx->center_lon.degrees, lon);
}

TEST_F(MapCanvas, WorldStartsAtLongitudeZeroAndWrapsWithoutEnd) {
  ctx->data_type = DATA_TYPE_GTOPO30;
  ctx->canvas_mode = CANVAS_MOVE;
  run([&](modeler::Panel &p) {
    EXPECT_EQ(pixel(0, 100), pattern_at(1600, 2048));  // 0 E: preview column 2048
    // Drag the map to the left, 100 canvas pixels a step: the view moves east.
    int x = px(200);
    mouse_button(p, kPress, x, py(50));
    for (int step = 1; step <= 20; step++) {
      x -= 100;  // the drag goes on outside the canvas
      mouse_move(p, kDrag, x, py(50));
      SCOPED_TRACE(step);
      int col = ((128 + 100 * step) * 16) % 4096;
      EXPECT_EQ(pixel(0, 100), pattern_at(1600, col));
      EXPECT_EQ(pixel(255, 100), pattern_at(1600, (col + 255 * 16) % 4096));
      EXPECT_GE(slot().view_x, -256);
      EXPECT_LT(slot().view_x, 256);
    }
    mouse_button(p, kRelease, px(10), py(50));
  });
}

TEST_F(MapCanvas, ZoomKeepsTheClickedPointInTheMiddle) {
  ctx->canvas_mode = CANVAS_ZOOM;
  run([&](modeler::Panel &p) {
    // Zoom out at zoom 0 changes nothing.
    mouse_button(p, kPress | IQ_CTRL, px(10), py(10));
    EXPECT_EQ(slot().zoom, 0);
    EXPECT_EQ(slot().view_x, 0);
    // In at the centre.
    mouse_button(p, kPress, px(128), py(128));
    EXPECT_EQ(slot().zoom, 1);
    EXPECT_EQ(slot().view_x, 128);
    EXPECT_EQ(slot().view_y, 128);
    EXPECT_EQ(pixel(128, 128), pattern_at(256 * 8, 256 * 8));
    // A release does nothing.
    mouse_button(p, kRelease, px(0), py(0));
    EXPECT_EQ(slot().zoom, 1);
    // In again, off-centre, then out with Alt.
    mouse_button(p, kPress, px(200), py(64));
    EXPECT_EQ(slot().zoom, 2);
    EXPECT_EQ(slot().view_x, 2 * 128 + 400 - 128);
    EXPECT_EQ(slot().view_y, 2 * 128 + 128 - 128);
    mouse_button(p, kPress | IQ_ALT, px(100), py(61));
    EXPECT_EQ(slot().zoom, 1);
    EXPECT_EQ(slot().view_x, 528 / 2 + 50 - 128);
    EXPECT_EQ(slot().view_y, 256 / 2 + 30 - 128);
    // Another button, or the left with another, is not a click.
    mouse_button(p, MOUSE_OTHER | MOUSE_DOWN, px(10), py(10));
    mouse_button(p, kPress | MOUSE_OTHER, px(10), py(10));
    EXPECT_EQ(slot().zoom, 1);
  });
  // At zoom 7 a click only redraws.
  slot().zoom = 7;
  slot().view_x = 1000;
  slot().view_y = 2000;
  run([&](modeler::Panel &p) {
    mouse_button(p, kPress, px(30), py(30));
    EXPECT_EQ(slot().zoom, 7);
    EXPECT_EQ(slot().view_x, 1000);
    EXPECT_EQ(slot().view_y, 2000);
    EXPECT_EQ(pixel(0, 0), pattern_at(2000 / 8, 1000 / 8));
  });
}

TEST_F(MapCanvas, ClickWithoutDragMovesTheCentreAndKeepsTheWidths) {
  run([&](modeler::Panel &p) {
    mouse_button(p, kPress, px(64), py(128));
    mouse_button(p, kRelease, px(64), py(128));
    EXPECT_EQ(slot().band_visible, 0);
    // 124 E + 64 x 16 x 0.00830078125 = 132.5; 46 N - 128 x 16 x 0.00537109375 = 35.
    EXPECT_EQ(p.controls[AREA_LON_DEG]->int_value, 132);
    EXPECT_EQ(p.controls[AREA_LON_MIN]->int_value, 30);
    EXPECT_EQ(p.controls[AREA_LAT_DEG]->int_value, 35);
  });
  EXPECT_DOUBLE_EQ(ctx->center_lon.degrees, 132.5);
  EXPECT_DOUBLE_EQ(ctx->center_lat.degrees, 35.0);
  EXPECT_DOUBLE_EQ(ctx->lon_width.degrees, 1.0);
  EXPECT_DOUBLE_EQ(ctx->lat_width.degrees, 1.0);
}

TEST_F(MapCanvas, RubberBandSetsTheAreaOnRelease) {
  run([&](modeler::Panel &p) {
    mouse_button(p, kPress, px(0), py(0));
    mouse_move(p, kDrag, px(64), py(128));
    EXPECT_EQ(slot().band_visible, 1);
    EXPECT_EQ(pixel(30, 0), palette_colour(LWP_TEXT));    // top side
    EXPECT_EQ(pixel(64, 100), palette_colour(LWP_TEXT));  // right side
    EXPECT_NE(pixel(30, 100), palette_colour(LWP_TEXT));  // inside
    mouse_button(p, kRelease, px(64), py(128));
    EXPECT_EQ(slot().band_visible, 0);
    EXPECT_NE(pixel(30, 0), palette_colour(LWP_TEXT));  // the band is not kept on the map
    EXPECT_EQ(p.controls[AREA_LON_WIDTH_DEG]->int_value, 8);
    EXPECT_EQ(p.controls[AREA_LON_WIDTH_MIN]->int_value, 30);
    EXPECT_EQ(p.controls[AREA_LAT_WIDTH_DEG]->int_value, 11);
    EXPECT_DOUBLE_EQ(p.controls[AREA_LAT_WIDTH_KM]->float_value, 1320.0);
  });
  EXPECT_DOUBLE_EQ(ctx->center_lon.degrees, 128.25);
  EXPECT_DOUBLE_EQ(ctx->center_lat.degrees, 40.5);
  EXPECT_DOUBLE_EQ(ctx->lon_width.degrees, 8.5);
}

TEST_F(MapCanvas, ReleaseOutsideTheCanvasLeavesTheAreaAndTheBand) {
  const double lon = ctx->center_lon.degrees;
  run([&](modeler::Panel &p) {
    mouse_button(p, kPress, px(10), py(10));
    mouse_move(p, kDrag, px(20), py(20));
    mouse_move(p, kDrag, px(300), py(20));  // off the canvas: ignored in Select
    mouse_button(p, kRelease, px(300), py(20));
    EXPECT_EQ(slot().band_visible, 1);
    EXPECT_EQ(slot().band_x1, 20);
  });
  EXPECT_EQ(ctx->center_lon.degrees, lon);
}

TEST_F(MapCanvas, WorldBandAboveThePoleIsDrawnAtNinetyNorth) {
  ctx->data_type = DATA_TYPE_GTOPO30;
  run([&](modeler::Panel &p) {
    // At zoom 0 and no vertical scroll, 90 N is canvas row 1024 / 16 = 64.
    mouse_button(p, kPress, px(10), py(10));
    mouse_move(p, kDrag, px(60), py(100));
    EXPECT_EQ(slot().band_y0, 64);
    EXPECT_EQ(pixel(30, 64), palette_colour(LWP_TEXT));
    EXPECT_NE(pixel(30, 10), palette_colour(LWP_TEXT));
    mouse_button(p, kRelease, px(60), py(100));
  });
  // From 90 N down to 180 - 100 x 1.40625 = 39.375 N.
  EXPECT_DOUBLE_EQ(ctx->lat_width.degrees, 50.625);
}

TEST_F(MapCanvas, AltDragScrollsInSelectModeOnlyWithoutABand) {
  ctx->data_type = DATA_TYPE_GTOPO30;
  slot().zoom = 1;
  slot().view_x = 100;
  slot().view_y = 100;
  const double lon = ctx->center_lon.degrees;
  run([&](modeler::Panel &p) {
    mouse_button(p, kPress | IQ_ALT, px(100), py(100));
    mouse_move(p, kDrag | IQ_ALT, px(50), py(80));
    EXPECT_EQ(slot().view_x, 150);
    EXPECT_EQ(slot().view_y, 120);
    EXPECT_EQ(slot().band_visible, 0);
    mouse_button(p, kRelease | IQ_ALT, px(50), py(80));
    EXPECT_EQ(ctx->center_lon.degrees, lon);  // a Move release sets no area

    // With a band on the map, Alt changes nothing: the band follows the pointer.
    mouse_button(p, kPress, px(10), py(100));
    mouse_move(p, kDrag, px(20), py(110));
    mouse_move(p, kDrag | IQ_ALT, px(40), py(120));
    EXPECT_EQ(slot().view_x, 150);
    EXPECT_EQ(slot().band_x1, 40);
  });
}

}  // namespace
