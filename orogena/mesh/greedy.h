/*
 * greedy.h - greedy insertion of grid positions into a Delaunay triangulation of the area's
 * rectangle, for grids with data at every position (adaptive.h chooses it).
 *
 * greedy_triangulate: from the rectangle's four corners, inserts the position farthest from the
 * surface until every position lies within BOUND metres of it; polls the abort key. Beyond 128
 * cells a side (256 from a 2 m bound, on grids that hold 16 such tiles) the area is cut into
 * tiles whose borders are refined first as lines, then triangulated on up to THREADS threads -
 * the same mesh for any number; then each tile drops the corners off its outline that the bound
 * does not need (each folded into a neighbour, oldest first, twice, with flips back towards
 * Delaunay that keep the bound). RESULT_OK, RESULT_NO_MEMORY or the poll's code; on success OUT
 * holds the corners and the triangles (counter-clockwise, x east, y north), to be freed with
 * greedy_free. The same grid and bound give the same triangles on every run.
 *
 * greedy_triangle_error: the largest distance between the plane of a triangle of grid positions
 * and the means of the positions it covers (edges included); *WORST_AT, if given, is where
 * (c * grid_rows + r), -1 for none.
 */
#ifndef OROGENA_MESH_GREEDY_H
#define OROGENA_MESH_GREEDY_H

#include <stddef.h>
#include <stdint.h>

#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GreedyMesh {
  int32_t *x, *y; /* corners' columns and rows */
  size_t points;
  int32_t *corners; /* 3 a triangle, indices into x and y */
  size_t triangles;
} GreedyMesh;

int greedy_triangulate(ImportContext *ctx, double bound, int threads, GreedyMesh *out);
double greedy_triangle_error(const ImportContext *ctx, const int32_t x[3], const int32_t y[3],
                             int32_t *worst_at);
void greedy_free(GreedyMesh *mesh);

#ifdef __cplusplus
}
#endif

#endif
