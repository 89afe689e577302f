// Any bytes as the start of a GTOPO30 tile, read for a fuzzed area and grid: no crash, no
// overrun, a bounded read, and a short file always reported as short.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "orogena/sources/gtopo30.h"

struct Setup {
  float lon, lat, lon_width, lat_width;
  uint8_t cols, rows, texture, tile;
};

static double g_sum[256 * 256], g_tex_sum[64 * 64];
static int32_t g_count[256 * 256], g_tex_count[64 * 64];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < sizeof(Setup)) return 0;
  Setup s;
  memcpy(&s, data, sizeof s);
  data += sizeof s;
  size -= sizeof s;

  static ImportContext *ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
  static double *sum[256], *tex_sum[64];
  static int32_t *count[256], *tex_count[64];
  // Sizes of 0 included: an area narrower than one sample makes them.
  ctx->grid_cols = s.cols;
  ctx->grid_rows = s.rows;
  ctx->texture_size = s.texture % 64;
  ctx->make_texture = (s.texture & 0x80) != 0;
  for (int c = 0; c < 256; c++) {
    sum[c] = g_sum + c * 256;
    count[c] = g_count + c * 256;
  }
  for (int c = 0; c < 64; c++) {
    tex_sum[c] = g_tex_sum + c * 64;
    tex_count[c] = g_tex_count + c * 64;
  }
  memset(g_count, 0, sizeof g_count);  // counts of many runs must not pile up
  memset(g_tex_count, 0, sizeof g_tex_count);
  ctx->grid_sum = sum;
  ctx->grid_count = count;
  ctx->tex_sum = ctx->make_texture ? tex_sum : NULL;
  ctx->tex_count = tex_count;
  // Any float, NaN and infinity included: the reader must never index with them.
  ctx->west_lon = (double)s.lon - (double)s.lon_width * 0.5;
  ctx->east_lon = (double)s.lon + (double)s.lon_width * 0.5;
  ctx->north_colat = 90 - ((double)s.lat + (double)s.lat_width * 0.5);
  ctx->south_colat = 90 - ((double)s.lat - (double)s.lat_width * 0.5);

  const Gtopo30Tile &tile = gtopo30_tiles[s.tile % GTOPO30_TILE_COUNT];
  // A regular file, so that the reader takes its seeking path.
  char path[] = "/tmp/fuzz-tile-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (write(fd, data, size) != (ssize_t)size) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  ctx->file = fopen(path, "rb");
  unlink(path);
  if (ctx->file == NULL) return 0;
  int rc = read_tile(tile.west, tile.width, 90 - tile.north, tile.height, ctx);
  fclose(ctx->file);
  ctx->file = NULL;
  if (rc != RESULT_CANT_READ) abort();  // no fuzz input is a whole tile
  return 0;
}
