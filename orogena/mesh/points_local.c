#include <float.h>
#include <math.h>

#include "orogena/mesh/local_projection.h"
#include "orogena/mesh/mesh_build.h"

/* ---- Where a grid position lies -------------------------------------------------------- */

// The longitude and latitude of grid position (c, r), degrees, as the geocentric mode places
// it: the corners on the area's edges, a grid one point wide in the middle.
static void position_lon_lat(const ImportContext *ctx, int32_t c, int32_t r, double *lon,
                             double *lat) {
  const double span_lon = ctx->east_lon - ctx->west_lon;
  const double span_colat = ctx->north_colat - ctx->south_colat;
  *lon = ctx->grid_cols > 1 ? c * (span_lon / (ctx->grid_cols - 1)) + ctx->west_lon
                            : span_lon * 0.5 + ctx->west_lon;
  const double colat = ctx->grid_rows > 1
                           ? r * (span_colat / (ctx->grid_rows - 1)) + ctx->south_colat
                           : span_colat * 0.5 + ctx->south_colat;
  *lat = 90.0 - colat;
}

/* ---- The projection of the area -------------------------------------------------------- */

// Visits the grid's edge positions, which hold the farthest point from the centre: the
// distance grows along every line from the centre, and the grid is a rectangle of longitude
// and latitude about it. Returns the largest distance (radians), or -1 when one lies beyond
// what the projection takes.
static double farthest_edge_distance(const ImportContext *ctx, const LocalProjection *p) {
  double farthest = 0.0;
  const int32_t cols = ctx->grid_cols, rows = ctx->grid_rows;
  for (int32_t c = 0; c < cols; c++) {
    const int32_t step = (c == 0 || c == cols - 1) ? 1 : (rows > 1 ? rows - 1 : 1);
    for (int32_t r = 0; r < rows; r += step) {
      double lon, lat, e, n, d;
      position_lon_lat(ctx, c, r, &lon, &lat);
      if (local_projection_forward(p, lon, lat, &e, &n, &d) != 0) return -1.0;
      if (d > farthest) farthest = d;
    }
  }
  return farthest;
}

int local_projection_for_area(const ImportContext *ctx, LocalProjection *p) {
  const double lon0 = (ctx->west_lon + ctx->east_lon) * 0.5;
  const double lat0 = 90.0 - (ctx->north_colat + ctx->south_colat) * 0.5;
  local_projection_init(p, lon0, lat0);
  const double farthest = farthest_edge_distance(ctx, p);
  if (farthest < 0.0) return RESULT_REPORTED;
  local_projection_set_scale(p, local_projection_area_scale(farthest));
  return RESULT_OK;
}

int local_position(const ImportContext *ctx, const LocalProjection *p, int32_t c, int32_t r,
                   double e, double xyz[3]) {
  double lon, lat, east, north;
  position_lon_lat(ctx, c, r, &lon, &lat);
  if (local_projection_forward(p, lon, lat, &east, &north, NULL) != 0) return RESULT_REPORTED;
  xyz[0] = east * ctx->scale_x;
  xyz[1] = e * ctx->scale_y;
  xyz[2] = north * ctx->scale_z;
  return RESULT_OK;
}

// Every position the point pass would make lies within the edge positions' east and north
// extremes (the projection maps the rectangle's inside within the image of its edge).
int local_positions_in_range(const ImportContext *ctx) {
  LocalProjection p;
  if (local_projection_for_area(ctx, &p) != RESULT_OK) return -1;
  const int32_t cols = ctx->grid_cols, rows = ctx->grid_rows;
  for (int32_t c = 0; c < cols; c++) {
    const int32_t step = (c == 0 || c == cols - 1) ? 1 : (rows > 1 ? rows - 1 : 1);
    for (int32_t r = 0; r < rows; r += step) {
      double xyz[3];
      if (local_position(ctx, &p, c, r, 0.0, xyz) != RESULT_OK) return -1;
      if (!(isfinite(xyz[0]) && fabs(xyz[0]) <= (double)FLT_MAX && isfinite(xyz[2]) &&
            fabs(xyz[2]) <= (double)FLT_MAX))
        return 0;
    }
  }
  return 1;
}

/* ---- The point pass -------------------------------------------------------------------- */

int add_points_local(ImportContext *ctx, MeshBuild *build) {
  LocalProjection p;
  if (local_projection_for_area(ctx, &p) != RESULT_OK) return RESULT_QUIET;
  for (int32_t c = 0; c < ctx->grid_cols; c++) {
    for (int32_t r = 0; r < ctx->grid_rows; r++) {
      double e;
      if (!point_elevation(ctx, c, r, &e)) continue;
      double xyz[3];
      if (local_position(ctx, &p, c, r, e, xyz) != RESULT_OK) return RESULT_QUIET;
      int rc = make_point(ctx, build, c, r, xyz);
      if (rc != RESULT_OK) return rc;
    }
  }
  return RESULT_OK;
}
