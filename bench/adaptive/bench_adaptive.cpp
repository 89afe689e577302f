// The adaptive mesh pass on a grid of the GTOPO30 tiles, read as an import reads it, and that
// grid written out for the npm references (run_bench.sh runs them on it).
//
//   build/bin/bench_adaptive TILES LON LAT SIDE BOUND... [--grid OUT.f32] [--rounds N]
//
// The area is SIDE samples of 30" a side about (LON, LAT), read into a SIDE x SIDE grid (one
// sample a position). For each bound: the median time of build_mesh into an edit that only
// counts (the pass alone: choosing the triangles and making them), and the triangles made.
// OUT.f32: the grid as float32, SIDE rows of SIDE heights, row 0 north.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "orogena/core/import_context.h"
#include "orogena/core/module_state.h"
#include "orogena/panel/area_geometry.h"

static size_t g_points, g_polys;
static LWPntID add_point(EDState, double *) {
  return reinterpret_cast<LWPntID>(++g_points);
}
static LWPolID add_poly(EDState, LWID, LWPolID, const char *, int, const LWPntID *) {
  return reinterpret_cast<LWPolID>(++g_polys);
}
static int pnt_vmap(EDState, LWPntID, LWID, const char *, int, float *) {
  return 1;
}
static void done(EDState, EDError, int) {}
static MeshEditOp g_edit;
static LWMonitor *no_monitor(const char *, const char *) {
  return nullptr;
}
static void no_destroy(LWMonitor *) {}
static LWMonitorFuncs g_monitors = {no_monitor, no_destroy};
static const char *images_dir(const char *) {
  return "/tmp";
}
static MeshEditOp *edit_begin(int, int, int) {
  g_points = g_polys = 0;
  return &g_edit;
}

int main(int argc, char **argv) {
  if (argc < 6) {
    fprintf(stderr,
            "usage: bench_adaptive TILES LON LAT SIDE BOUND... [--grid OUT] [--rounds N]\n");
    return 2;
  }
  std::string grid_out;
  int rounds = 5;
  std::vector<double> bounds;
  for (int i = 5; i < argc; i++) {
    if (strcmp(argv[i], "--grid") == 0 && i + 1 < argc)
      grid_out = argv[++i];
    else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = atoi(argv[++i]);
    else
      bounds.push_back(atof(argv[i]));
  }
  const int side = atoi(argv[4]);
  ImportContext *ctx = static_cast<ImportContext *>(calloc(1, sizeof(ImportContext)));
  ctx->dir_info = images_dir;
  set_context_defaults(ctx);
  ctx->monitor_funcs = &g_monitors;
  ctx->data_type = DATA_TYPE_GTOPO30;
  snprintf(ctx->data_dir, sizeof ctx->data_dir, "%s/", argv[1]);
  set_degrees(&ctx->center_lon, atof(argv[2]));
  set_degrees(&ctx->center_lat, atof(argv[3]));
  set_degrees(&ctx->lon_width, side / 120.0);
  set_degrees(&ctx->lat_width, side / 120.0);
  normalize_area(ctx);
  ctx->grid_cols = ctx->grid_rows = side;
  const double t0 = now_ms();
  if (alloc_grids(ctx) != RESULT_OK || read_gtopo30(ctx) != RESULT_OK) {
    fprintf(stderr, "bench_adaptive: the grid could not be read from %s\n", argv[1]);
    return 1;
  }
  const double read_ms = now_ms() - t0;
  size_t sea = 0;
  for (int c = 0; c < side; c++)
    for (int r = 0; r < side; r++) sea += ctx->grid_count[c][r] == 0;
  printf("grid %d x %d about %s %s: read in %.0f ms, %zu positions without data\n", side, side,
         argv[2], argv[3], read_ms, sea);
  if (!grid_out.empty()) {
    FILE *f = fopen(grid_out.c_str(), "wb");
    std::vector<float> row(static_cast<size_t>(side));
    for (int r = side - 1; f != NULL && r >= 0; r--) {
      for (int c = 0; c < side; c++) row[static_cast<size_t>(c)] = (float)ctx->grid_sum[c][r];
      if (fwrite(row.data(), sizeof(float), row.size(), f) != row.size()) break;
    }
    if (f == NULL || fclose(f) != 0) {
      fprintf(stderr, "bench_adaptive: cannot write %s\n", grid_out.c_str());
      return 1;
    }
  }
  g_edit.addPoint = add_point;
  g_edit.addPoly = add_poly;
  g_edit.pntVMap = pnt_vmap;
  g_edit.done = done;
  static LWModCommand command;
  command.editBegin = edit_begin;
  ctx->mod_command = &command;
  for (double bound : bounds) {
    ctx->max_error = bound;
    std::vector<double> ms;
    for (int k = 0; k < rounds; k++) {
      const double t = now_ms();
      if (build_mesh(ctx) != RESULT_OK) {
        fprintf(stderr, "bench_adaptive: the mesh pass failed\n");
        return 1;
      }
      ms.push_back(now_ms() - t);
    }
    printf("orogena  %5d^2  %4g m  pass %8.1f ms  %9zu triangles  largest error %.3f m\n", side,
           bound, median(ms), g_polys, ctx->adaptive_largest_error);
  }
  release_run_buffers(ctx);
  free(ctx);
  return 0;
}
