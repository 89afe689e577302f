#include <math.h>
#include <stdio.h>
#include <string.h>

#include "orogena/mesh/mesh_build.h"
#include "platform/replace_file.h"

#define BMP_HEADER_SIZE 54
#define BMP_INFO_SIZE 40
#define BMP_PIXELS_PER_METRE 64

/* ---- The file ------------------------------------------------------------------------ */

// A texture is staged beside its path and put in place once complete, so that a failed write
// never destroys the image an earlier run left there; the file layer keeps a link, the file's
// mode and owner, and two runs writing one path apart.
static PlatformReplace g_texture_out;

static int texture_size_of(const ImportContext *ctx) {
  return ctx->texture_size > 0 ? ctx->texture_size : 0;
}

/* RESULT_OK or RESULT_CANT_OPEN */
static int open_texture_file(ImportContext *ctx) {
  ctx->file = NULL;
  if (ctx->texture_path[0] == '\0') return RESULT_CANT_OPEN;
  if (platform_replace_begin(&g_texture_out, ctx->texture_path) != 0) return RESULT_CANT_OPEN;
  ctx->file = g_texture_out.stream;
  return RESULT_OK;
}

// The staged file becomes the texture when everything was written, else it is removed. Data
// the stream still held counts: a flush that fails is a failed write.
static int close_texture_file(ImportContext *ctx, int rc) {
  if (ctx->file == NULL) return rc;
  ctx->file = NULL;
  if (rc != RESULT_OK) {
    platform_replace_abandon(&g_texture_out);
    return rc;
  }
  return platform_replace_commit(&g_texture_out) == 0 ? RESULT_OK : RESULT_CANT_WRITE;
}

/* ---- Header -------------------------------------------------------------------------- */

// One little-endian field of 2 or 4 bytes, as one item.
static int write_field(FILE *file, uint32_t value, size_t size) {
  unsigned char bytes[4] = {(unsigned char)value, (unsigned char)(value >> 8),
                            (unsigned char)(value >> 16), (unsigned char)(value >> 24)};
  return fwrite(bytes, size, 1, file) == 1;
}

static uint32_t row_padding(uint32_t n) {
  return (4u - (3u * n) % 4u) % 4u;
}

/* RESULT_OK or RESULT_CANT_WRITE */
static int write_bmp_header(ImportContext *ctx) {
  uint32_t n = (uint32_t)texture_size_of(ctx);
  uint32_t pixel_bytes = n * (3u * n + row_padding(n));
  const struct {
    uint32_t value;
    size_t size;
  } fields[] = {
      {0x4D42u, 2},                       /* "BM" */
      {pixel_bytes + BMP_HEADER_SIZE, 4}, /* file size */
      {0, 2},
      {0, 2},
      {BMP_HEADER_SIZE, 4}, /* offset of the pixels */
      {BMP_INFO_SIZE, 4},
      {n, 4},  /* width */
      {n, 4},  /* height, positive: bottom row first */
      {1, 2},  /* planes */
      {24, 2}, /* bits per pixel */
      {0, 4},  /* no compression */
      {pixel_bytes, 4},
      {BMP_PIXELS_PER_METRE, 4},
      {BMP_PIXELS_PER_METRE, 4},
      {0, 4}, /* colours used */
      {0, 4}, /* important colours */
  };
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++)
    if (!write_field(ctx->file, fields[i].value, fields[i].size)) return RESULT_CANT_WRITE;
  return RESULT_OK;
}

/* ---- Pixels -------------------------------------------------------------------------- */

static void find_texture_range(ImportContext *ctx, double *tex_min, double *tex_max) {
  *tex_min = 9.9e30;
  *tex_max = -9.9e30;
  int32_t n = texture_size_of(ctx);
  if (ctx->tex_sum == NULL) return;
  for (int32_t x = 0; x < n; x++)
    for (int32_t y = 0; y < n; y++) {
      double v = ctx->tex_sum[x][y];
      if (!(v > 0.0)) continue;
      if (v > *tex_max) *tex_max = v;
      if (v < *tex_min) *tex_min = v;
    }
}

// 255 x value, truncated toward zero; the low 8 bits. Values no colour can have (not a number,
// beyond the integer range) give 0 instead of an undefined conversion.
static unsigned char component_byte(double value) {
  double x = 255.0 * value;
  if (!(x > -2147483648.0 && x < 2147483648.0)) return 0;
  return (unsigned char)((uint32_t)(int32_t)x & 0xFFu);
}

// Pixels are coloured a band of rows at a time, column by column within the band: the grid is
// stored by column, so this reads it in memory order, and the band's rows then go to the file
// bottom first. A row too long for the buffer is coloured and written in pieces.
static unsigned char g_band[1 << 16];
#define PREFETCH_COLUMNS 8

static void colour_cell(const ImportContext *ctx, int32_t x, int32_t y, double tex_min,
                        double tex_max, const unsigned char *no_data, unsigned char *bgr) {
  if (ctx->tex_count == NULL || ctx->tex_count[x][y] <= 0) {
    bgr[0] = no_data[2];
    bgr[1] = no_data[1];
    bgr[2] = no_data[0];
    return;
  }
  double t = (ctx->tex_sum[x][y] - tex_min) / (tex_max - tex_min) * 4.0;
  if (t < 0.0 || isnan(t))
    t = 0.0;
  else if (t >= 4.0)
    // The double 3.999999, not the widened float the vertex colours use (points.c): each
    // keeps the bits of its own output.
    t = 3.999999;
  double s = t + 1.0;
  int k = (int)s;
  double f = s - (double)k;
  const double *lo = ctx->ramp_colors[k];
  const double *hi = ctx->ramp_colors[k + 1];
  bgr[0] = component_byte(lo[2] + f * (hi[2] - lo[2]));
  bgr[1] = component_byte(lo[1] + f * (hi[1] - lo[1]));
  bgr[2] = component_byte(lo[0] + f * (hi[0] - lo[0]));
}

static int write_bytes(FILE *file, const unsigned char *bytes, size_t count) {
  return count == 0 || fwrite(bytes, 1, count, file) == count;
}

/* RESULT_OK or RESULT_CANT_WRITE */
static int write_texture_pixels(ImportContext *ctx, double tex_min, double tex_max) {
  const int32_t n = texture_size_of(ctx);
  if (n == 0) return RESULT_OK;
  const size_t padding = row_padding((uint32_t)n);
  const size_t row_bytes = 3 * (size_t)n + padding;
  const int whole_rows = row_bytes <= sizeof g_band;
  const int32_t band = whole_rows ? (int32_t)(sizeof g_band / row_bytes) : 1;
  const int32_t span = whole_rows ? n : (int32_t)(sizeof g_band / 3);
  const size_t stride = whole_rows ? row_bytes : 3 * (size_t)span;
  unsigned char no_data[3];
  const double *entry = ctx->ramp_colors[ctx->make_sea_polygon ? RAMP_SEA : RAMP_LOW];
  for (int i = 0; i < 3; i++) no_data[i] = component_byte(entry[i]);
  static const unsigned char zeros[4] = {0, 0, 0, 0};

  for (int32_t y0 = 0; y0 < n; y0 += band) {
    const int32_t rows = n - y0 < band ? n - y0 : band;
    for (int32_t x0 = 0; x0 < n; x0 += span) {
      const int32_t x1 = n - x0 < span ? n : x0 + span;
      for (int32_t x = x0; x < x1; x++) {
        // Each column is a block of its own, too many for the processor to see as streams:
        // the band's part of a column a few columns ahead is fetched while this one is done.
        if (x + PREFETCH_COLUMNS < x1 && ctx->tex_count != NULL) {
          const char *sum = (const char *)(ctx->tex_sum[x + PREFETCH_COLUMNS] + y0);
          const char *count = (const char *)(ctx->tex_count[x + PREFETCH_COLUMNS] + y0);
          for (size_t at = 0; at < (size_t)rows * sizeof(double); at += 64)
            __builtin_prefetch(sum + at);
          for (size_t at = 0; at < (size_t)rows * sizeof(int32_t); at += 64)
            __builtin_prefetch(count + at);
        }
        for (int32_t j = 0; j < rows; j++)
          colour_cell(ctx, x, y0 + j, tex_min, tex_max, no_data,
                      g_band + (size_t)j * stride + 3 * (size_t)(x - x0));
      }
      if (whole_rows) {
        for (int32_t j = 0; j < rows; j++)
          memset(g_band + (size_t)j * stride + 3 * (size_t)n, 0, padding);
        if (!write_bytes(ctx->file, g_band, (size_t)rows * row_bytes)) return RESULT_CANT_WRITE;
      } else if (!write_bytes(ctx->file, g_band, 3 * (size_t)(x1 - x0))) {
        return RESULT_CANT_WRITE;
      }
    }
    if (!whole_rows && !write_bytes(ctx->file, zeros, padding)) return RESULT_CANT_WRITE;
  }
  return RESULT_OK;
}

/* ---- The writer ---------------------------------------------------------------------- */

int write_texture(ImportContext *ctx) {
  int rc = open_texture_file(ctx);
  if (rc != RESULT_OK) return rc;
  rc = write_bmp_header(ctx);
  if (rc == RESULT_OK) {
    double tex_min, tex_max;
    find_texture_range(ctx, &tex_min, &tex_max);
    rc = write_texture_pixels(ctx, tex_min, tex_max);
  }
  return close_texture_file(ctx, rc);
}
