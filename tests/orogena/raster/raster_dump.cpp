// raster-dump: one reading of an area into plain grids, for the tests that hold the readers
// against GDAL's own reading (raster_reference_test.py).
//
//   raster-dump raster|gtopo30 DATA_SET WEST EAST SOUTH NORTH COLS ROWS [THREADS [TEXTURE]]
//
// The edges are those of the area the panel would hold for that centre and width. Writes to
// stdout: the edges actually used (west, east, north co-latitude, south co-latitude as four
// doubles), cols and rows (two int32), then the counts (int32) and sums (double), column by
// column from the west, each column from the south; with TEXTURE (a side in cells) the texture
// grid's counts and sums follow the same way. Messages go to stderr.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "orogena/core/import_context.h"
#include "orogena/panel/area_geometry.h"
#include "orogena/sources/gdal/raster_reader.h"

namespace {

void warn(void *, const char *a, const char *b) {
  std::fprintf(stderr, "info: %s\n  %s\n", a, b != nullptr ? b : "");
}
void fail(void *, const char *a, const char *b) {
  std::fprintf(stderr, "error: %s\n  %s\n", a, b != nullptr ? b : "");
}

LWMonitor *no_monitor(const char *, const char *) {
  return nullptr;
}
void no_destroy(LWMonitor *) {}
LWMonitorFuncs g_monitors = {no_monitor, no_destroy};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 9) {
    std::fprintf(stderr,
                 "usage: raster-dump raster|gtopo30 DATA_SET WEST EAST SOUTH NORTH COLS ROWS "
                 "[THREADS]\n");
    return 2;
  }
  const bool raster = std::strcmp(argv[1], "raster") == 0;
  auto ctx = std::make_unique<ImportContext>();
  std::memset(ctx.get(), 0, sizeof *ctx);
  const double w = std::atof(argv[3]), e = std::atof(argv[4]);
  const double s = std::atof(argv[5]), n = std::atof(argv[6]);
  set_degrees(&ctx->center_lon, (w + e) * 0.5);
  set_degrees(&ctx->center_lat, (s + n) * 0.5);
  set_degrees(&ctx->lon_width, e - w);
  set_degrees(&ctx->lat_width, n - s);
  normalize_area(ctx.get());
  ctx->grid_cols = std::atoi(argv[7]);
  ctx->grid_rows = std::atoi(argv[8]);
  ctx->data_type = raster ? DATA_TYPE_RASTER : DATA_TYPE_GTOPO30;
  ctx->monitor_funcs = &g_monitors;
  ctx->texture_size = argc > 10 ? std::atoi(argv[10]) : 0;
  ctx->make_texture = ctx->texture_size > 0;
  std::snprintf(ctx->data_dir, sizeof ctx->data_dir, "%s", argv[2]);
  if (alloc_grids(ctx.get()) != RESULT_OK) return 3;

  int rc;
  if (raster) {
    const SourceHooks hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, warn, fail};
    SourceRequest q{};
    q.area = {ctx->west_lon, ctx->east_lon, ctx->north_colat, ctx->south_colat};
    q.data_set = ctx->data_dir;
    q.grid = {ctx->grid_sum, ctx->grid_count, ctx->grid_cols, ctx->grid_rows};
    if (ctx->make_texture)
      q.texture = {ctx->tex_sum, ctx->tex_count, ctx->texture_size, ctx->texture_size};
    q.hooks = &hooks;
    q.threads = argc > 9 ? std::atoi(argv[9]) : 0;
    SourceResult res;
    rc = gdal_read_raster(&q, &res);
    std::fprintf(stderr, "rasters %d, read %d\n", res.rasters, res.rasters_read);
  } else {
    rc = read_gtopo30(ctx.get());  // ends in finish_grids: means, turned back into sums below
    for (int32_t c = 0; c < ctx->grid_cols; c++)
      for (int32_t r = 0; r < ctx->grid_rows; r++) ctx->grid_sum[c][r] *= ctx->grid_count[c][r];
  }
  if (rc != RESULT_OK) {
    std::fprintf(stderr, "raster-dump: the reader returned %d\n", rc);
    release_run_buffers(ctx.get());
    return 1;
  }
  const double edges[4] = {ctx->west_lon, ctx->east_lon, ctx->north_colat, ctx->south_colat};
  const int32_t size[2] = {ctx->grid_cols, ctx->grid_rows};
  std::fwrite(edges, sizeof edges, 1, stdout);
  std::fwrite(size, sizeof size, 1, stdout);
  for (int32_t c = 0; c < ctx->grid_cols; c++)
    std::fwrite(ctx->grid_count[c], sizeof(int32_t), ctx->grid_rows, stdout);
  for (int32_t c = 0; c < ctx->grid_cols; c++)
    std::fwrite(ctx->grid_sum[c], sizeof(double), ctx->grid_rows, stdout);
  for (int32_t c = 0; c < ctx->texture_size; c++)
    std::fwrite(ctx->tex_count[c], sizeof(int32_t), ctx->texture_size, stdout);
  for (int32_t c = 0; c < ctx->texture_size; c++)
    std::fwrite(ctx->tex_sum[c], sizeof(double), ctx->texture_size, stdout);
  release_run_buffers(ctx.get());
  return 0;
}
