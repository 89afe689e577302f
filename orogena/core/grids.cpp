/*
 * Holds the sum and count tables a run gathers elevations in: one pair for the area grid and, when
 * a texture is wanted, a square pair for it. alloc_grids must come before the reader that
 * read_elevations picks, and finish_grids then turns sums into means in place. release_run_buffers
 * also frees the tables of a run that failed halfway.
 */
#include <stdlib.h>

#include "orogena/core/import_context.h"

/* ---- Allocation ---------------------------------------------------------------------- */

// Columns come from calloc: zero pages stay untouched until a reader writes into them.
static int alloc_grid(double ***sum, int32_t ***count, int32_t cols, int32_t rows) {
  if (cols <= 0 || rows <= 0) return RESULT_NO_MEMORY;
  *sum = (double **)calloc((size_t)cols, sizeof(double *));
  *count = (int32_t **)calloc((size_t)cols, sizeof(int32_t *));
  if (*sum == NULL || *count == NULL) return RESULT_NO_MEMORY;
  for (int32_t c = 0; c < cols; c++) {
    (*sum)[c] = (double *)calloc((size_t)rows, sizeof(double));
    (*count)[c] = (int32_t *)calloc((size_t)rows, sizeof(int32_t));
    // Nothing is freed on failure: the partial table stays in the context until
    // release_run_buffers frees it.
    if ((*sum)[c] == NULL || (*count)[c] == NULL) return RESULT_NO_MEMORY;
  }
  return RESULT_OK;
}

int alloc_grids(ImportContext *ctx) {
  int rc = alloc_grid(&ctx->grid_sum, &ctx->grid_count, ctx->grid_cols, ctx->grid_rows);
  if (rc != RESULT_OK || !ctx->make_texture) return rc;
  return alloc_grid(&ctx->tex_sum, &ctx->tex_count, ctx->texture_size, ctx->texture_size);
}

/* ---- Sums to means ------------------------------------------------------------------- */

static void average(double **sum, int32_t **count, int32_t cols, int32_t rows,
                    int32_t *samples) {
  for (int32_t c = 0; c < cols; c++) {
    for (int32_t r = 0; r < rows; r++) {
      if (samples != NULL) *samples += count[c][r];
      // The count is kept, so a second pass would divide again: 30 over 3 samples gives 10, then
      // 3.33. A cell without samples stays at 0, and only its zero count tells it from a real mean
      // of 0.
      if (count[c][r] > 0) sum[c][r] = sum[c][r] / (double)count[c][r];
    }
  }
}

int finish_grids(ImportContext *ctx) {
  if (ctx->grid_sum != NULL)
    average(ctx->grid_sum, ctx->grid_count, ctx->grid_cols, ctx->grid_rows,
            &ctx->samples_found);
  if (ctx->make_texture && ctx->tex_sum != NULL)
    average(ctx->tex_sum, ctx->tex_count, ctx->texture_size, ctx->texture_size, NULL);
  return RESULT_OK;
}

/* ---- Release ------------------------------------------------------------------------- */

// A half-built table is released exactly as far as it got: its unset columns are null.
static void free_grid(double ***sum, int32_t ***count, int32_t cols) {
  // cols must still be the value the table was allocated with.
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
    default:
      // An unknown type reads nothing, so samples_found stays 0 and run_steps shows "No data !!".
      return RESULT_OK;
  }
}
