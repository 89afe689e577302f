// One map-canvas redraw, as every accepted pointer event of a drag costs it: 65,536 pixels set
// through the host's raster service and the raster blitted into the panel (the host stand-in's
// own services, modeler/services). Prints the median, the 95th percentile and the slowest of the
// rounds for the world map, the Japan map and the world map with a rubber band, from rows held in
// memory, and the world map from the preview files as an activation opens them, where each
// redraw reads the rows it shows (zoom 0: 256 rows spread over the image). With an X display
// it also times the windowed front's repaint of the whole 540 x 560 panel picture on screen, which
// follows each redraw during a drag.
//
//   build/bin/bench_canvas [rounds]          (default 301)
//   DISPLAY=:N build/bin/bench_canvas        (adds the on-screen repaint)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/canvas/screen_paint.h"
#include "modeler/services/host.h"
#include "modeler/services/panels.h"
#include "modeler/services/rasters.h"
#include "orogena/panel/map_canvas.h"
#include "orogena/panel/preview_loader.h"

namespace {

double now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// A front that shows nothing: the redraw's cost is the module's and the services'.
class NoFront : public modeler::Front {
 public:
  int run_panel(modeler::Panel &) override { return 0; }
  int run_xpanel(modeler::XPanel &) override { return 0; }
  void show_message(modeler::MessageKind, const char *, const char *) override {}
  void monitor_begin(const std::string &, const std::string &, unsigned int) override {}
  int monitor_step(unsigned int, unsigned int) override { return 0; }
  void monitor_end() override {}
  bool key_down(int) override { return false; }
};

struct Figures {
  double median, p95, slowest;
};

template <typename F>
Figures time_rounds(int rounds, F &&f) {
  std::vector<double> t;
  for (int i = 0; i < rounds; i++) {
    const double start = now_ms();
    f();
    t.push_back(now_ms() - start);
  }
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t[t.size() * 95 / 100], t.back()};
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 301;

  /* --- A host, an area panel and its raster, as open_area_panel leaves them --- */
  NoFront front;
  modeler::Host host(front, "/tmp");
  ImportContext *ctx = static_cast<ImportContext *>(std::calloc(1, sizeof(ImportContext)));
  ctx->panel_funcs = modeler::panel_services();
  ctx->raster_funcs = modeler::raster_services();
  ctx->main_panel = ctx->panel_funcs->create("Orogena", ctx->panel_funcs);
  int w = 540, h = 560;
  ctx->panel_funcs->set(ctx->main_panel, PAN_W, &w);
  ctx->panel_funcs->set(ctx->main_panel, PAN_H, &h);
  ctx->canvas_raster = ctx->raster_funcs->create(CANVAS_SIZE, CANVAS_SIZE, 0);

  std::vector<uint8_t> bytes(static_cast<size_t>(PREVIEW_SIDE) * PREVIEW_SIDE);
  for (size_t i = 0; i < bytes.size(); i++)
    bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  std::vector<uint8_t *> rows(PREVIEW_SIDE);
  for (int r = 0; r < PREVIEW_SIDE; r++) rows[r] = &bytes[static_cast<size_t>(r) * PREVIEW_SIDE];
  for (int t = 0; t < 2; t++) {
    ctx->preview[t].rows = rows.data();
    ctx->preview[t].loaded = 1;
    ctx->preview[t].zoom = 3;
    ctx->preview[t].view_x = 300;
    ctx->preview[t].view_y = 500;
  }

  /* --- The redraws --- */
  std::printf("canvas redraw, %d rounds (median / 95th percentile / slowest, ms):\n", rounds);
  ctx->data_type = DATA_TYPE_GTOPO30;
  Figures world = time_rounds(rounds, [&] {
    ctx->preview[1].view_x += 3;  // a drag moves the view a little each time
    redraw_canvas(ctx);
  });
  std::printf("  world map        %7.3f  %7.3f  %7.3f\n", world.median, world.p95, world.slowest);
  ctx->data_type = DATA_TYPE_GSI_MEM;
  Figures japan = time_rounds(rounds, [&] { redraw_canvas(ctx); });
  std::printf("  Japan map        %7.3f  %7.3f  %7.3f\n", japan.median, japan.p95, japan.slowest);
  ctx->data_type = DATA_TYPE_GTOPO30;
  PreviewSlot &slot = ctx->preview[1];
  slot.band_visible = 1;
  slot.band_x0 = 20;
  slot.band_y0 = 30;
  Figures band = time_rounds(rounds, [&] {
    slot.band_x1 = 20 + (slot.band_x1 + 7) % 230;
    slot.band_y1 = 200;
    redraw_canvas(ctx);
  });
  std::printf("  world with band  %7.3f  %7.3f  %7.3f\n", band.median, band.p95, band.slowest);

  /* --- From the preview files, as an activation leaves the slots: every redraw reads its rows ---
   */
  char dir[] = "/tmp/bench_canvas_XXXXXX";
  char old_dir[4096];
  if (mkdtemp(dir) != nullptr && getcwd(old_dir, sizeof old_dir) != nullptr && chdir(dir) == 0) {
    const char *names[2] = {PREVIEW_PATH_MEM50, PREVIEW_PATH_GTOPO30};
    bool written = true;
    for (const char *name : names) {
      FILE *f = std::fopen(name, "wb");
      written =
          written && f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
      if (f != nullptr) written = std::fclose(f) == 0 && written;
    }
    ImportContext *file_ctx = static_cast<ImportContext *>(std::calloc(1, sizeof(ImportContext)));
    *file_ctx = *ctx;
    for (int t = 0; t < 2; t++) file_ctx->preview[t].rows = nullptr;
    if (written && load_preview_images(file_ctx) == RESULT_OK && file_ctx->preview[1].loaded) {
      file_ctx->data_type = DATA_TYPE_GTOPO30;
      for (int zoom : {0, 3, 7}) {
        file_ctx->preview[1].zoom = zoom;
        Figures fig = time_rounds(rounds, [&] {
          file_ctx->preview[1].view_x += 3;
          redraw_canvas(file_ctx);
        });
        std::printf("  world from file, zoom %d %7.3f  %7.3f  %7.3f\n", zoom, fig.median, fig.p95,
                    fig.slowest);
      }
    }
    free_preview_images(file_ctx);
    std::free(file_ctx);
    for (const char *name : names) unlink(name);
    if (chdir(old_dir) != 0 || rmdir(dir) != 0) std::perror(dir);
  }

  /* --- On screen --- */
  const char *display = std::getenv("DISPLAY");
  if (display != nullptr && display[0] != '\0') {
    const LWPanel &panel = *ctx->main_panel;
    double median = 0.0, slowest = 0.0;
    if (time_screen_paint(panel.image.data(), panel.image_w, panel.image_h, rounds, &median,
                          &slowest))
      std::printf("panel repaint on %s: %7.3f  %7.3f\n", display, median, slowest);
  }

  ctx->raster_funcs->destroy(ctx->canvas_raster);
  ctx->panel_funcs->destroy(ctx->main_panel);
  std::free(ctx);
  return 0;
}
