/*
 * adaptive.h - the grid as an adaptive triangulation within an error bound.
 *
 * With a maximum error above 0 (ctx->max_error, metres), build_mesh makes, instead of a
 * polygon per cell, a triangulation of a subset of the grid's positions whose surface lies
 * within the bound of every position with data, measured in the grid: the height interpolated
 * over each triangle at each position it covers, against that position's mean, before any
 * scale, so the same in every coordinate mode. It covers:
 *   - with "Sea polygon" on, the area's whole rectangle (its four corners always kept);
 *   - with it off, the cells the triangle pass covers: every cell with three corners or more.
 * Triangles are land or sea whole (the coast is kept as the cells draw it), sea when none of
 * its corners has data; each is clockwise seen from above, as the cells' polygons are.
 *
 * Two ways to it: greedy insertion with Delaunay flips (greedy.h), the fewest triangles, when
 * "Sea polygon" is on or every position has data; otherwise - holes that must stay exactly
 * the cells' holes - a right-triangulated irregular network: triangles halved at their long
 * side, both halves of a diamond together, chosen from the smallest up on threads.
 *
 *   adaptive_plan   chooses the triangles, polling the abort key; RESULT_OK, RESULT_NO_MEMORY
 *                   or the poll's code. *OUT is to be freed with adaptive_free in every case.
 *   adaptive_keeps  1 when position (c, r) is a corner of a triangle: only those get a point;
 *   adaptive_set_id records the point the host made for a kept position;
 *   adaptive_faces  makes the triangles (after every kept point has its identifier), and sets
 *                   ctx->adaptive_triangles and ctx->adaptive_largest_error.
 * The same grid and bound give the same triangles, in the same order, on every run.
 */
#ifndef OROGENA_MESH_ADAPTIVE_H
#define OROGENA_MESH_ADAPTIVE_H

#include "orogena/mesh/mesh_build.h"

#ifdef __cplusplus
extern "C" {
#endif

int adaptive_plan(ImportContext *ctx, Adaptive **out);
int adaptive_keeps(const Adaptive *a, int32_t c, int32_t r);
void adaptive_set_id(Adaptive *a, int32_t c, int32_t r, LWPntID id);
int adaptive_faces(ImportContext *ctx, MeshBuild *build, Adaptive *a);
void adaptive_free(Adaptive *a);

#ifdef __cplusplus
}
#endif

#endif
