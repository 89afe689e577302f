#include <stdlib.h>

#include "orogena/core/import_context.h"
#include "platform/memory_info.h"

/* ---- Allocation ---------------------------------------------------------------------- */

// Columns come from calloc: zero pages stay untouched until a reader writes into them.
// A grid without columns or rows (an area narrower than one source sample) is an empty table:
// it holds no data, which the run then reports.
static int alloc_grid(double ***sum, int32_t ***count, int32_t cols, int32_t rows) {
  if (cols < 0 || rows < 0) return RESULT_NO_MEMORY;
  *sum = calloc(cols > 0 ? (size_t)cols : 1, sizeof(double *));
  *count = calloc(cols > 0 ? (size_t)cols : 1, sizeof(int32_t *));
  if (*sum == NULL || *count == NULL) return RESULT_NO_MEMORY;
  for (int32_t c = 0; c < cols; c++) {
    (*sum)[c] = calloc(rows > 0 ? (size_t)rows : 1, sizeof(double));
    (*count)[c] = calloc(rows > 0 ? (size_t)rows : 1, sizeof(int32_t));
    if ((*sum)[c] == NULL || (*count)[c] == NULL) return RESULT_NO_MEMORY;
  }
  return RESULT_OK;
}

// What a run needs per elevation-grid position besides the grid itself: the mesh build's point
// identifier, and an allowance for the host's mesh (a point, its map values and two triangles).
#define RUN_BYTES_PER_POSITION (8.0 + 96.0)
// With an error bound: the split flags (up to four a position on a square grid), the kept
// bits and their ranks, and the host's mesh for the positions kept - a fraction of them.
#define ADAPTIVE_BYTES_PER_POSITION (4.0 + 1.0 + 32.0)

// The confirmation caps can ask for grids far larger than the machine holds. On a system that
// over-commits, those allocations would succeed and the process be killed once the readers
// touch them, so the run's need is checked against the memory available before anything is
// allocated.
static int run_fits_in_memory(const ImportContext *ctx) {
  unsigned long long available = platform_available_memory();
  if (available == (unsigned long long)-1) return 1;
  double positions = (double)ctx->grid_cols * (double)ctx->grid_rows;
  double per_position = ctx->max_error > 0.0 ? ADAPTIVE_BYTES_PER_POSITION : RUN_BYTES_PER_POSITION;
  double need = positions * (12.0 + per_position) + (double)ctx->grid_cols * 16.0;
  if (ctx->make_texture) {
    double n = (double)ctx->texture_size;
    need += n * n * 12.0 + n * 16.0;
  }
  return need <= (double)available;
}

int alloc_grids(ImportContext *ctx) {
  if (!run_fits_in_memory(ctx)) return RESULT_NO_MEMORY;
  int rc = alloc_grid(&ctx->grid_sum, &ctx->grid_count, ctx->grid_cols, ctx->grid_rows);
  if (rc != RESULT_OK || !ctx->make_texture) return rc;
  return alloc_grid(&ctx->tex_sum, &ctx->tex_count, ctx->texture_size, ctx->texture_size);
}

/* ---- Sums to means ------------------------------------------------------------------- */

static void average(double **sum, int32_t **count, int32_t cols, int32_t rows, int32_t *samples) {
  for (int32_t c = 0; c < cols; c++) {
    for (int32_t r = 0; r < rows; r++) {
      if (samples != NULL) *samples += count[c][r];
      if (count[c][r] > 0) sum[c][r] = sum[c][r] / (double)count[c][r];
    }
  }
}

int finish_grids(ImportContext *ctx) {
  if (ctx->grid_sum != NULL)
    average(ctx->grid_sum, ctx->grid_count, ctx->grid_cols, ctx->grid_rows, &ctx->samples_found);
  if (ctx->make_texture && ctx->tex_sum != NULL)
    average(ctx->tex_sum, ctx->tex_count, ctx->texture_size, ctx->texture_size, NULL);
  return RESULT_OK;
}

/* ---- Release ------------------------------------------------------------------------- */

// A half-built table is released exactly as far as it got: its unset columns are null.
static void free_grid(double ***sum, int32_t ***count, int32_t cols) {
  if (*sum == NULL && *count == NULL) return;  // cols may be huge when nothing was allocated
  for (int32_t c = 0; c < cols; c++) {
    if (*sum != NULL) free((*sum)[c]);
    if (*count != NULL) free((*count)[c]);
  }
  free(*sum);
  free(*count);
  *sum = NULL;
  *count = NULL;
}

void release_run_buffers(ImportContext *ctx) {
  free_preview_images(ctx);
  free_grid(&ctx->grid_sum, &ctx->grid_count, ctx->grid_cols);
  free_grid(&ctx->tex_sum, &ctx->tex_count, ctx->texture_size);
}

int read_elevations(ImportContext *ctx) {
  switch (ctx->data_type) {
    case DATA_TYPE_GSI_MEM:
      return read_gsi_mem(ctx);
    case DATA_TYPE_GTOPO30:
      return read_gtopo30(ctx);
    case DATA_TYPE_RASTER:
      return read_raster(ctx);
    default:
      return RESULT_OK;
  }
}
