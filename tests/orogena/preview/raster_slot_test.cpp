// The GDAL raster slot: its image is shown, and has a position, only with a sound geo-reference
// beside it; a missing or damaged one leaves the canvas blank and says so once a run. With a
// sound one the canvas, the band and the area follow that geo-reference.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orogena/panel/area_geometry.h"
#include "orogena/panel/map_canvas.h"
#include "orogena/panel/preview_loader.h"
#include "tests/support/temp_dir.h"

namespace {

/* ---- The host's side: a raster and a message service that keep a record -------------- */

struct Record {
  std::vector<uint32_t> px = std::vector<uint32_t>(CANVAS_SIZE * CANVAS_SIZE, 0);
  int rgb_pixels = 0, erases = 0;
  std::vector<std::string> errors;
};
Record g_record;

void draw_rgb(LWRasterID, int r, int g, int b, int x, int y) {
  g_record.px[y * CANVAS_SIZE + x] = (uint32_t)(r << 16 | g << 8 | b);
  g_record.rgb_pixels++;
}
void draw_line(LWRasterID, int, int, int, int, int) {}
void erase_box(LWRasterID, int, int, int, int) {
  g_record.erases++;
}
void blit(LWRasterID, int, int, LWPanelID, int, int, int, int) {}
LWRasterFuncs g_raster = {nullptr, draw_rgb, draw_line, nullptr, erase_box, nullptr, nullptr, blit};
void record_error(const char *a, const char *b) {
  g_record.errors.push_back(std::string(a) + " " + (b ? b : ""));
}
void ignore(const char *, const char *) {}
LWMessageFuncs g_messages = {ignore, record_error, ignore};
int g_raster_object, g_panel_object;

/* ---- Files ---------------------------------------------------------------------------- */

uint8_t image_byte(long row, long col) {
  return (uint8_t)(row * 13 + col * 5 + (row >> 4) + 3);
}

void write_bytes(const char *path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(fclose(f), 0);
}

std::vector<uint8_t> image_bytes(long size, uint8_t bump = 0) {
  std::vector<uint8_t> bytes((size_t)size);
  for (long i = 0; i < size; i++)
    bytes[(size_t)i] = (uint8_t)(image_byte(i / PREVIEW_SIDE, i % PREVIEW_SIDE) + bump);
  return bytes;
}

void write_image(long size, uint8_t bump = 0) {
  write_bytes(PREVIEW_NAME_GDAL, image_bytes(size, bump));
}

// A lidar tile's worth: 0.125 x 0.0625 degrees west of 180, so the window is 0.125 square;
// made for the test image.
PreviewRasterRef tile_ref() {
  PreviewRasterRef ref;
  if (preview_raster_ref_make(-179.125, -45.0625, -179.0, -45.0, -3.0, 812.5, &ref) != 0) abort();
  ref.image_check = preview_raster_image_check(image_bytes(PREVIEW_BYTES).data());
  return ref;
}

std::vector<uint8_t> ref_bytes(const PreviewRasterRef &ref) {
  std::vector<uint8_t> bytes(PREVIEW_REF_BYTES);
  preview_raster_ref_encode(&ref, bytes.data());
  return bytes;
}

class RasterSlot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
    ctx->raster_funcs = &g_raster;
    ctx->canvas_raster = (LWRasterID)&g_raster_object;
    ctx->main_panel = (LWPanelID)&g_panel_object;
    ctx->message_funcs = &g_messages;
    ctx->data_type = DATA_TYPE_RASTER;
    g_record = Record();
  }
  void TearDown() override {
    free_preview_images(ctx);
    free(ctx);
    unlink(PREVIEW_NAME_GDAL);
    unlink(PREVIEW_REF_NAME_GDAL);
    EXPECT_EQ(chdir(old_cwd_), 0);
  }
  PreviewSlot &slot() { return ctx->preview[DATA_TYPE_RASTER]; }

  test_support::TempDir dir{"raster-slot"};
  ImportContext *ctx = nullptr;

 private:
  char old_cwd_[4096];
};

/* ---- Loading and telling -------------------------------------------------------------- */

TEST_F(RasterSlot, OnlyASoundGeoReferenceShowsTheImage) {
  const std::vector<uint8_t> good = ref_bytes(tile_ref());
  std::vector<uint8_t> flipped = good;
  flipped[30] ^= 0x10;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 50);
  const struct {
    const char *what;
    long image;                       // bytes of the image file, -1 none
    uint8_t bump;                     // added to every byte: another image
    const std::vector<uint8_t> *ref;  // null: no sidecar
    int loaded, problem;
    const char *told;  // in the one message, null for none
  } cases[] = {
      {"sound", PREVIEW_BYTES, 0, &good, 1, 0, nullptr},
      {"no sidecar", PREVIEW_BYTES, 0, nullptr, 0, PREVIEW_REF_MISSING, "is missing"},
      {"a flipped bit", PREVIEW_BYTES, 0, &flipped, 0, PREVIEW_REF_BAD_CHECKSUM, "check sum"},
      {"a byte more", PREVIEW_BYTES, 0, &longer, 0, PREVIEW_REF_BAD_SIZE, "92 bytes"},
      {"cut", PREVIEW_BYTES, 0, &cut, 0, PREVIEW_REF_BAD_SIZE, "92 bytes"},
      {"another image's", PREVIEW_BYTES, 1, &good, 0, PREVIEW_REF_OTHER_IMAGE, "another image"},
      // Without a whole image there is nothing to place: silent, as for the other types.
      {"no image", -1, 0, &good, 0, 0, nullptr},
      {"short image", PREVIEW_BYTES - 1, 0, nullptr, 0, 0, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unlink(PREVIEW_NAME_GDAL);
    unlink(PREVIEW_REF_NAME_GDAL);
    if (c.image >= 0) write_image(c.image, c.bump);
    if (c.ref != nullptr) write_bytes(PREVIEW_REF_NAME_GDAL, *c.ref);
    g_record = Record();
    ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
    EXPECT_EQ(slot().loaded, c.loaded);
    EXPECT_EQ(slot().ref_sound, c.loaded);
    EXPECT_EQ(slot().ref_problem, c.problem);

    // Drawn twice: pixels only from a sound pair, one message at most.
    redraw_canvas(ctx);
    redraw_canvas(ctx);
    EXPECT_EQ(g_record.rgb_pixels, c.loaded ? 2 * CANVAS_SIZE * CANVAS_SIZE : 0);
    EXPECT_EQ(g_record.erases, c.loaded ? 0 : 2);
    if (c.told == nullptr) {
      EXPECT_TRUE(g_record.errors.empty());
    } else {
      ASSERT_EQ(g_record.errors.size(), 1u);
      EXPECT_NE(g_record.errors[0].find("DEMPrev_GDAL.raw is not shown"), std::string::npos)
          << g_record.errors[0];
      EXPECT_NE(g_record.errors[0].find("DEMPrev_GDAL.ref"), std::string::npos);
      EXPECT_NE(g_record.errors[0].find(c.told), std::string::npos) << g_record.errors[0];
    }
    // Without a position, the mouse has no area to give.
    if (!c.loaded) {
      double lon = 1234, lat = 5678;
      EXPECT_EQ(canvas_to_geo(ctx, DATA_TYPE_RASTER, 10, 10, &lon, &lat), RESULT_QUIET);
      EXPECT_EQ(lon, 1234);
      set_degrees(&ctx->center_lon, 10.0);
      slot().band_x0 = slot().band_y0 = 5;
      slot().band_x1 = slot().band_y1 = 50;
      area_from_band(ctx);
      EXPECT_EQ(ctx->center_lon.degrees, 10.0);
    }
    free_preview_images(ctx);
  }
}

/* ---- Position ------------------------------------------------------------------------- */

TEST_F(RasterSlot, CanvasBandAndAreaFollowTheGeoReference) {
  const PreviewRasterRef ref = tile_ref();
  write_image(PREVIEW_BYTES);
  write_bytes(PREVIEW_REF_NAME_GDAL, ref_bytes(ref));
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  ASSERT_EQ(slot().loaded, 1);
  const double side = 0.125;

  /* --- Zoom 0: the whole window on the canvas, corner to corner --- */
  double lon, lat;
  ASSERT_EQ(canvas_to_geo(ctx, DATA_TYPE_RASTER, 0, 0, &lon, &lat), RESULT_OK);
  EXPECT_DOUBLE_EQ(lon, -179.125);
  EXPECT_DOUBLE_EQ(lat, -45.03125 + side / 2);
  ASSERT_EQ(canvas_to_geo(ctx, DATA_TYPE_RASTER, 256, 256, &lon, &lat), RESULT_OK);
  EXPECT_DOUBLE_EQ(lon, -179.0);
  EXPECT_DOUBLE_EQ(lat, -45.03125 - side / 2);
  redraw_canvas(ctx);
  for (int j : {0, 17, 255})
    for (int i : {0, 100, 255}) {
      const uint8_t *rgb = canvas_palette(image_byte(j * 16, i * 16));
      EXPECT_EQ(g_record.px[j * CANVAS_SIZE + i], (uint32_t)(rgb[0] << 16 | rgb[1] << 8 | rgb[2]))
          << i << ", " << j;
    }

  /* --- Zoom 3 and scrolled: 2 preview pixels a canvas pixel; and back --- */
  slot().zoom = 3;
  slot().view_x = 700;
  slot().view_y = 900;
  ASSERT_EQ(canvas_to_geo(ctx, DATA_TYPE_RASTER, 40, 60, &lon, &lat), RESULT_OK);
  const double step = side / 4096;
  EXPECT_DOUBLE_EQ(lon, -179.125 + (700 + 40) * 2 * step);
  EXPECT_DOUBLE_EQ(lat, -45.03125 + side / 2 - (900 + 60) * 2 * step);
  double x, y;
  ASSERT_EQ(geo_to_canvas(ctx, DATA_TYPE_RASTER, lon, lat, &x, &y), RESULT_OK);
  EXPECT_NEAR(x, 40, 1e-9);
  EXPECT_NEAR(y, 60, 1e-9);
  // Scrolled past the end, the map is held at its edge as the GSI map is.
  slot().view_x = 99999;
  redraw_canvas(ctx);
  EXPECT_EQ(slot().view_x, 4096 / 2 - CANVAS_SIZE);

  /* --- The band's corners give the area, across 180 degrees wrapped back --- */
  slot().zoom = 0;
  slot().view_x = slot().view_y = 0;
  slot().band_x0 = 32;
  slot().band_y0 = 64;
  slot().band_x1 = 160;
  slot().band_y1 = 96;
  ASSERT_EQ(area_from_band(ctx), RESULT_OK);
  const double px = side / 256;  // degrees a canvas pixel at zoom 0
  EXPECT_NEAR(ctx->center_lon.degrees, -179.125 + 96 * px, 1e-9);
  EXPECT_NEAR(ctx->center_lat.degrees, -45.03125 + side / 2 - 80 * px, 1e-9);
  EXPECT_NEAR(ctx->lon_width.degrees, 128 * px, 1e-9);
  EXPECT_NEAR(ctx->lat_width.degrees, 32 * px, 1e-9);
}

TEST_F(RasterSlot, AWindowPast180GivesACentreWrappedIntoTheGlobe) {
  PreviewRasterRef ref;
  ASSERT_EQ(preview_raster_ref_make(178.0, -18.0, 182.0, -16.0, 0.0, 1000.0, &ref), 0);
  ref.image_check = preview_raster_image_check(image_bytes(PREVIEW_BYTES).data());
  write_image(PREVIEW_BYTES);
  write_bytes(PREVIEW_REF_NAME_GDAL, ref_bytes(ref));
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  slot().band_x0 = 192;  // 181 E
  slot().band_y0 = 120;
  slot().band_x1 = 224;  // 181.5 E
  slot().band_y1 = 136;
  ASSERT_EQ(area_from_band(ctx), RESULT_OK);
  EXPECT_NEAR(ctx->center_lon.degrees, 181.25 - 360.0, 1e-9);
  EXPECT_NEAR(ctx->lon_width.degrees, 0.5, 1e-9);
}

}  // namespace
