/*
 * Joins the points already stored in the build's identifier grid into faces of the open edit, so
 * the point pass has to run first. One walk over the cells serves both mesh kinds: it gathers a
 * cell's four corners and hands them to a callback that makes a quad or two triangles. Both kinds
 * end in the same routine, which drops a face with a missing corner and chooses its surface from
 * the sample counts.
 */
#include "orogena/mesh/mesh_build.h"

/* ---- Surfaces ------------------------------------------------------------------------ */

// Sea only when no corner has data: polygons along the coast are land.
static const char *polygon_surface(const ImportContext *ctx, const int32_t *counts,
                                   const int *corners, int n) {
  if (!ctx->named_surfaces) return NULL;
  // Counts are read through the corner list, so each triangle is judged alone: with data only at
  // corner 1 and a split along 0-2, {0, 1, 2} is land and {0, 2, 3} is sea.
  for (int i = 0; i < n; i++)
    if (counts[corners[i]] != 0) return ctx->land_surface;
  return ctx->sea_surface;
}

static void add_polygon(ImportContext *ctx, MeshBuild *build, const LWPntID ids[4],
                        const int32_t counts[4], const int *corners, int n) {
  LWPntID points[4];
  for (int i = 0; i < n; i++) {
    points[i] = ids[corners[i]];
    // One missing corner drops the whole polygon before the host is called.
    if (points[i] == NULL) return;
  }
  build->edit->addPoly(build->edit->state, LWPOLTYPE_FACE, NULL,
                       polygon_surface(ctx, counts, corners, n), n, points);
}

/* ---- Cells ----------------------------------------------------------------------------- */

// Corners 0 south-west, 1 north-west, 2 north-east, 3 south-east: clockwise seen from above
// with east to the right and north up.
static void cell_corners(const ImportContext *ctx, const MeshBuild *build, int32_t c, int32_t r,
                         LWPntID ids[4], int32_t counts[4], double means[4]) {
  static const int dc[4] = {0, 0, 1, 1};
  static const int dr[4] = {0, 1, 1, 0};
  for (int i = 0; i < 4; i++) {
    ids[i] = point_at(ctx, build, c + dc[i], r + dr[i]);
    counts[i] = ctx->grid_count[c + dc[i]][r + dr[i]];
    // Copied even where the count is zero, so the diagonal compares the raw grid value there, not
    // the sea level the point stands at.
    means[i] = ctx->grid_sum[c + dc[i]][r + dr[i]];
  }
}

int choose_diagonal(const LWPntID ids[4], const double means[4]) {
  if (ids[0] != NULL && ids[1] != NULL && ids[2] != NULL && ids[3] != NULL) {
    // Among equal heights the lowest-numbered corner is the highest.
    int highest = 0;
    for (int i = 1; i < 4; i++)
      if (means[i] > means[highest]) highest = i;
    // Means 5, 9, 4, 3 make corner 1 the highest; the 0-2 diagonal then leaves it in one triangle
    // only.
    return (highest == 0 || highest == 2) ? DIAGONAL_1_3 : DIAGONAL_0_2;
  }
  // With a corner missing, the diagonal that leaves the other three as one triangle.
  if (ids[0] == NULL) return DIAGONAL_1_3;
  // With two corners missing, neither diagonal gives a complete triangle.
  if (ids[1] == NULL) return ids[2] == NULL ? DIAGONAL_1_3 : DIAGONAL_0_2;
  if (ids[2] == NULL) return DIAGONAL_1_3;
  return DIAGONAL_0_2;
}

static void split_cell(ImportContext *ctx, MeshBuild *build, const LWPntID ids[4],
                       const int32_t counts[4], int diagonal) {
  // Every triple keeps the clockwise corner order, so triangles face the same way as quads.
  static const int along_0_2[2][3] = {{0, 1, 2}, {0, 2, 3}};
  static const int along_1_3[2][3] = {{1, 2, 3}, {0, 1, 3}};
  const int(*triangles)[3] = diagonal == DIAGONAL_0_2 ? along_0_2 : along_1_3;
  for (int t = 0; t < 2; t++) add_polygon(ctx, build, ids, counts, triangles[t], 3);
}

/* ---- The passes ------------------------------------------------------------------------ */

typedef void (*CellFaces)(ImportContext *ctx, MeshBuild *build, const LWPntID ids[4],
                          const int32_t counts[4], const double means[4]);

// Both passes walk the cells column by column and poll the abort key before each column.
static int add_cells(ImportContext *ctx, MeshBuild *build, CellFaces add_faces) {
  // A grid one point wide has no cells and succeeds without polling.
  for (int32_t c = 0; c + 1 < ctx->grid_cols; c++) {
    int rc = poll_abort_key(ctx);
    if (rc != RESULT_OK) return rc;
    for (int32_t r = 0; r + 1 < ctx->grid_rows; r++) {
      LWPntID ids[4];
      int32_t counts[4];
      double means[4];
      cell_corners(ctx, build, c, r, ids, counts, means);
      add_faces(ctx, build, ids, counts, means);
    }
  }
  return RESULT_OK;
}

static void quad_faces(ImportContext *ctx, MeshBuild *build, const LWPntID ids[4],
                       const int32_t counts[4], const double means[4]) {
  (void)means;
  static const int quad[4] = {0, 1, 2, 3};
  add_polygon(ctx, build, ids, counts, quad, 4);
}

static void triangle_faces(ImportContext *ctx, MeshBuild *build, const LWPntID ids[4],
                           const int32_t counts[4], const double means[4]) {
  // Neighbouring cells may split differently; their shared edges still match.
  split_cell(ctx, build, ids, counts, choose_diagonal(ids, means));
}

int add_quads(ImportContext *ctx, MeshBuild *build) {
  return add_cells(ctx, build, quad_faces);
}

int add_triangles(ImportContext *ctx, MeshBuild *build) {
  return add_cells(ctx, build, triangle_faces);
}
