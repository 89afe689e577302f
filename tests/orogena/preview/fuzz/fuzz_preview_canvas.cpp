// Any bytes at any place of preview files of any size, around the sizes that decide (one byte
// short, whole, one byte long), loaded as an activation loads them and drawn on the map canvas
// at any zoom, scroll and band, the file cut at any point between two drawings: no crash, no
// overrun, no read past the image; and while the file is whole, every pixel the same as from
// the same image held in memory.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "orogena/panel/map_canvas.h"
#include "orogena/panel/preview_loader.h"

namespace {

struct Setup {
  uint8_t size_kind, cut_after;  // which file size; after which view the file is cut
  uint32_t size, offset, cut;    // file size (for size_kind 0), where the bytes go, the cut
};
struct View {
  int8_t data_type;
  int8_t zoom;
  uint8_t band;
  int32_t view_x, view_y;
  int16_t band_x0, band_y0, band_x1, band_y1;
};
const int kViews = 4;

/* --- A raster that keeps its pixels --- */
uint32_t g_pixels[CANVAS_SIZE * CANVAS_SIZE];
void draw_rgb(LWRasterID, int r, int g, int b, int x, int y) {
  if (x < 0 || y < 0 || x >= CANVAS_SIZE || y >= CANVAS_SIZE) abort();
  g_pixels[y * CANVAS_SIZE + x] = (uint32_t)(r << 16 | g << 8 | b);
}
void draw_line(LWRasterID, int, int, int, int, int) {}
void erase_box(LWRasterID, int, int, int, int) {
  memset(g_pixels, 0xFF, sizeof g_pixels);
}
void blit(LWRasterID, int, int, LWPanelID, int, int, int, int) {}
LWRasterFuncs g_raster = {nullptr, draw_rgb, draw_line, nullptr, erase_box, nullptr, nullptr, blit};
int g_object;
LWMonitor *no_monitor(const char *, const char *) {
  return nullptr;
}
LWMonitorFuncs g_monitor_funcs = {no_monitor, nullptr};

ImportContext *new_context() {
  auto *ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
  ctx->raster_funcs = &g_raster;
  ctx->canvas_raster = (LWRasterID)&g_object;
  ctx->main_panel = (LWPanelID)&g_object;
  ctx->monitor_funcs = &g_monitor_funcs;
  return ctx;
}

// The image as the file holds it, kept in memory the way the loader once did: all zero but
// for the fuzz bytes, which are put in and taken out again at every input.
uint8_t *g_image;
uint8_t *g_rows[PREVIEW_SIDE];

void apply(ImportContext *ctx, const View &v) {
  ctx->data_type = v.data_type;
  if (v.data_type != DATA_TYPE_GSI_MEM && v.data_type != DATA_TYPE_GTOPO30) return;
  PreviewSlot &s = ctx->preview[v.data_type];
  s.zoom = v.zoom;
  s.view_x = v.view_x;
  s.view_y = v.view_y;
  s.band_visible = v.band & 1;
  s.band_x0 = v.band_x0;
  s.band_y0 = v.band_y0;
  s.band_x1 = v.band_x1;
  s.band_y1 = v.band_y1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/fuzz-preview-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) abort();
  g_image = (uint8_t *)calloc(1, PREVIEW_BYTES);
  if (g_image == nullptr) abort();
  for (int r = 0; r < PREVIEW_SIDE; r++) g_rows[r] = g_image + (size_t)r * PREVIEW_SIDE;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup s = {};
  View views[kViews] = {};
  size_t head = sizeof s + sizeof views;
  memcpy(&s, data, size < sizeof s ? size : sizeof s);
  if (size > sizeof s)
    memcpy(views, data + sizeof s, size - sizeof s < sizeof views ? size - sizeof s : sizeof views);
  const uint8_t *bytes = size > head ? data + head : data;
  const size_t count = size > head ? size - head : 0;

  /* --- The file: the bytes at an offset, the rest a hole that reads as zeros --- */
  const long sizes[] = {(long)(s.size % (PREVIEW_BYTES + 8193)), PREVIEW_BYTES - 1, PREVIEW_BYTES,
                        PREVIEW_BYTES + 1};
  const long file_size = sizes[s.size_kind % 4];
  const long at = file_size > 0 ? (long)(s.offset % (uint32_t)file_size) : 0;
  const size_t placed = (size_t)(file_size - at) < count ? (size_t)(file_size - at) : count;
  const char *name = PREVIEW_NAME_GTOPO30;
  const int type = s.size_kind & 4 ? DATA_TYPE_GSI_MEM : DATA_TYPE_GTOPO30;
  if (type == DATA_TYPE_GSI_MEM) name = PREVIEW_NAME_MEM50;
  FILE *f = fopen(name, "wb");
  if (f == nullptr) abort();
  if (ftruncate(fileno(f), file_size) != 0 || fseek(f, at, SEEK_SET) != 0 ||
      fwrite(bytes, 1, placed, f) != placed || fclose(f) != 0)
    abort();
  const size_t held = at < PREVIEW_BYTES ? (size_t)(PREVIEW_BYTES - at) : 0;
  const size_t in_image = placed < held ? placed : held;
  memcpy(g_image + at, bytes, in_image);

  /* --- Opened as an activation opens it, and held in memory beside it --- */
  // The slots are allocated once: a fresh 32 MiB at every input, with the sanitizer's shadow and
  // quarantine, leaves a few inputs a second. Each read closes what the input before opened.
  static ImportContext *ctx = new_context();
  static ImportContext *ref = new_context();
  static int allocated = alloc_preview_images(ctx);
  if (allocated != RESULT_OK || read_preview_images(ctx) != RESULT_OK) abort();
  if (ctx->preview[type].loaded != (file_size >= PREVIEW_BYTES)) abort();
  if (ctx->preview[1 - type].loaded) abort();  // its file is never there
  for (int t = 0; t < 2; t++) {
    ref->preview[t].rows = g_rows;
    ref->preview[t].loaded = ctx->preview[t].loaded;
  }

  static uint32_t want[CANVAS_SIZE * CANVAS_SIZE];
  bool whole = true;
  for (int k = 0; k < kViews; k++) {
    apply(ref, views[k]);
    redraw_canvas(ref);
    memcpy(want, g_pixels, sizeof want);
    apply(ctx, views[k]);
    redraw_canvas(ctx);
    if (whole && memcmp(want, g_pixels, sizeof want) != 0) abort();
    // A cut file only loses bytes, and a lost byte reads as 0, which the canvas shows as sea.
    const uint8_t *sea = canvas_palette(0);
    const uint32_t sea_rgb = (uint32_t)(sea[0] << 16 | sea[1] << 8 | sea[2]);
    for (int i = 0; i < CANVAS_SIZE * CANVAS_SIZE; i++) {
      if (g_pixels[i] != want[i] && g_pixels[i] != sea_rgb) abort();
    }
    if (k == s.cut_after % kViews && s.cut_after >= kViews) {
      // Cut while "the panel is open": what follows draws from a shorter file.
      if (truncate(name, (off_t)(s.cut % (uint32_t)(file_size + 1))) != 0) abort();
      whole = false;
    }
  }
  unlink(name);
  memset(g_image + at, 0, in_image);
  return 0;
}
