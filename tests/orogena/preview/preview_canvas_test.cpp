// The map canvas drawn from preview files as the activation opens them: the same pixels and the
// same view as from a preview held whole in memory, for whole, short and long files; and a
// file cut between the activation and a drawing gives what it still holds, and zeros (sea).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orogena/panel/map_canvas.h"
#include "orogena/panel/preview_loader.h"
#include "tests/support/temp_dir.h"

namespace {

/* ---- A raster that keeps what is drawn on it ----------------------------------------- */

const uint32_t kErased = 0xFF000000u;  // no colour the palette gives

struct Picture {
  std::vector<uint32_t> px = std::vector<uint32_t>(CANVAS_SIZE * CANVAS_SIZE, 0xEE000000u);
  int rgb_pixels = 0, erases = 0, blits = 0;
};
Picture g_picture;

void draw_rgb(LWRasterID, int r, int g, int b, int x, int y) {
  g_picture.px[y * CANVAS_SIZE + x] = (uint32_t)(r << 16 | g << 8 | b);
  g_picture.rgb_pixels++;
}
void draw_line(LWRasterID, int, int, int, int, int) {}
void erase_box(LWRasterID, int x, int y, int w, int h) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) g_picture.px[j * CANVAS_SIZE + i] = kErased;
  g_picture.erases++;
}
void blit(LWRasterID, int, int, LWPanelID, int, int, int, int) {
  g_picture.blits++;
}
LWRasterFuncs g_raster = {nullptr, draw_rgb, draw_line, nullptr, erase_box, nullptr, nullptr, blit};
int g_raster_object, g_panel_object;

/* ---- Preview files and views ---------------------------------------------------------- */

const char *const kNames[2] = {PREVIEW_NAME_MEM50, PREVIEW_NAME_GTOPO30};

// A byte for every position of the file, the extra bytes of a long file too.
uint8_t file_byte(int type, long at) {
  uint32_t x = (uint32_t)at * 2654435761u + (uint32_t)type * 40503u;
  return (uint8_t)(x >> 24 ^ x >> 9);
}

std::vector<uint8_t> file_bytes(int type, long size) {
  std::vector<uint8_t> bytes((size_t)size);
  for (long i = 0; i < size; i++) bytes[(size_t)i] = file_byte(type, i);
  return bytes;
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(fclose(f), 0);
}

struct View {
  int type, zoom, view_x, view_y;
};
// Whole map, a corner at the deepest zoom (clamped), the world wrapping at both zooms.
const View kViews[] = {
    {DATA_TYPE_GSI_MEM, 0, 0, 0},       {DATA_TYPE_GSI_MEM, 7, 40000, 40000},
    {DATA_TYPE_GSI_MEM, 3, 333, 1111},  {DATA_TYPE_GTOPO30, 0, 128, 0},
    {DATA_TYPE_GTOPO30, 4, -700, 1500}, {DATA_TYPE_GTOPO30, 2, 900, 420},
};

// A context that draws into g_picture; its slots are set up by the caller.
ImportContext *new_canvas_context() {
  auto *ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
  ctx->raster_funcs = &g_raster;
  ctx->canvas_raster = (LWRasterID)&g_raster_object;
  ctx->main_panel = (LWPanelID)&g_panel_object;
  return ctx;
}

Picture draw(ImportContext *ctx, const View &v) {
  ctx->data_type = v.type;
  PreviewSlot &s = ctx->preview[v.type];
  s.zoom = v.zoom;
  s.view_x = v.view_x;
  s.view_y = v.view_y;
  g_picture = Picture();
  redraw_canvas(ctx);
  return g_picture;
}

// A preview held whole in memory: what every pixel must match.
struct HeldPreview {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(PREVIEW_BYTES);
  std::vector<uint8_t *> rows = std::vector<uint8_t *>(PREVIEW_SIDE);
  HeldPreview(const std::vector<uint8_t> &file, long keep) {
    for (long i = 0; i < keep && i < PREVIEW_BYTES && i < (long)file.size(); i++)
      bytes[(size_t)i] = file[(size_t)i];
    for (int r = 0; r < PREVIEW_SIDE; r++) rows[r] = &bytes[(size_t)r * PREVIEW_SIDE];
  }
  void put(ImportContext *ctx, int type, int loaded) {
    ctx->preview[type].rows = rows.data();
    ctx->preview[type].loaded = loaded;
  }
};

void expect_same(const Picture &got, const Picture &want) {
  EXPECT_EQ(got.rgb_pixels, want.rgb_pixels);
  EXPECT_EQ(got.erases, want.erases);
  EXPECT_EQ(got.blits, want.blits);
  for (size_t i = 0; i < got.px.size(); i++) {
    if (got.px[i] == want.px[i]) continue;
    ADD_FAILURE() << "pixel (" << i % CANVAS_SIZE << ", " << i / CANVAS_SIZE << "): " << std::hex
                  << got.px[i] << " instead of " << want.px[i];
    return;
  }
}

class PreviewCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ctx = new_canvas_context();
    held = new_canvas_context();
  }
  void TearDown() override {
    free_preview_images(ctx);
    free(ctx);
    free(held);
    EXPECT_EQ(chdir(old_cwd_), 0);
  }

  test_support::TempDir dir{"preview-canvas"};
  ImportContext *ctx = nullptr;   // slots from the files, as the activation loads them
  ImportContext *held = nullptr;  // slots held in memory

 private:
  char old_cwd_[4096];
};

TEST_F(PreviewCanvas, SamePixelsAsAPreviewHeldInMemory) {
  const struct {
    long size;
    int loaded;
  } cases[] = {{PREVIEW_BYTES - 1, 0}, {PREVIEW_BYTES, 1}, {PREVIEW_BYTES + 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "files of " << c.size << " bytes");
    std::vector<uint8_t> files[2] = {file_bytes(0, c.size), file_bytes(1, c.size)};
    for (int t = 0; t < 2; t++) write_file(kNames[t], files[t]);
    ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
    HeldPreview whole[2] = {{files[0], c.size}, {files[1], c.size}};
    for (int t = 0; t < 2; t++) {
      EXPECT_EQ(ctx->preview[t].loaded, c.loaded);
      whole[t].put(held, t, c.loaded);
    }
    for (const View &v : kViews) {
      SCOPED_TRACE(testing::Message() << "type " << v.type << " zoom " << v.zoom << " at "
                                      << v.view_x << ", " << v.view_y);
      const Picture want = draw(held, v);
      expect_same(draw(ctx, v), want);
      EXPECT_EQ(ctx->preview[v.type].view_x, held->preview[v.type].view_x);
      EXPECT_EQ(ctx->preview[v.type].view_y, held->preview[v.type].view_y);
      if (!c.loaded) {
        EXPECT_EQ(want.rgb_pixels, 0) << "a short file drew a map";
      }
    }
    free_preview_images(ctx);
  }
}

TEST_F(PreviewCanvas, AFileCutAfterTheActivationShowsWhatItStillHolds) {
  for (int type : {DATA_TYPE_GSI_MEM, DATA_TYPE_GTOPO30}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const std::vector<uint8_t> file = file_bytes(type, PREVIEW_BYTES);
    write_file(kNames[type], file);
    ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
    // At the deepest zoom the canvas shows 32 rows and 32 columns: rows 0..31 are drawn before
    // the cut, rows 2410..2441 and columns 12..43 after it, the cut inside what they show.
    const View first = {type, 7, 0, 0};
    const View later = {type, 7, 100, 2410 * 8};
    const long cut = 2420L * PREVIEW_SIDE + 30;

    HeldPreview whole(file, PREVIEW_BYTES);
    whole.put(held, type, 1);
    const Picture before = draw(ctx, first);
    expect_same(before, draw(held, first));

    ASSERT_EQ(truncate(kNames[type], cut), 0);
    HeldPreview kept(file, cut);
    kept.put(held, type, 1);
    expect_same(draw(ctx, later), draw(held, later));  // zeros, sea blue, past the cut
    expect_same(draw(ctx, first), before);             // all of it before the cut
    ASSERT_EQ(truncate(kNames[type], 0), 0);
    HeldPreview none(file, 0);
    none.put(held, type, 1);
    expect_same(draw(ctx, first), draw(held, first));
    free_preview_images(ctx);
  }
}

}  // namespace
