#include <float.h>
#include <math.h>
#include <stdlib.h>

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

// The mean scale along the line from (lon1, lat1) to (lon2, lat2) at k0 = 1: the sphere's
// stereographic scale 2 / (1 + cos c) at the middles of eight equal steps. (Gauss's sphere
// differs from the ellipsoid's scale by parts in a million this close to its centre.)
static double line_scale(const LocalProjection *p, double lon1, double lat1, double lon2,
                         double lat2) {
  const int steps = 8;
  double sum = 0.0;
  for (int i = 0; i < steps; i++) {
    const double t = (i + 0.5) / steps;
    double e, n, c;
    if (local_projection_forward(p, lon1 + t * (lon2 - lon1), lat1 + t * (lat2 - lat1), &e, &n,
                                 &c) != 0)
      return -1.0;
    sum += 2.0 / (1.0 + cos(c));
  }
  return sum / steps;
}

int local_projection_for_area(const ImportContext *ctx, LocalProjection *p) {
  const double lon0 = (ctx->west_lon + ctx->east_lon) * 0.5;
  const double lat0 = 90.0 - (ctx->north_colat + ctx->south_colat) * 0.5;
  local_projection_init(p, lon0, lat0);
  if (farthest_edge_distance(ctx, p) < 0.0) return RESULT_REPORTED;
  // The lines between the corners and the edge middles: the edges come out longest, the
  // lines through the centre shortest. k0 makes the two err equally, one short, one long.
  const double w = ctx->west_lon, e = ctx->east_lon;
  const double s = 90.0 - ctx->south_colat, n = 90.0 - ctx->north_colat;
  const double at[8][2] = {{w, s}, {lon0, s}, {e, s}, {e, lat0},
                           {e, n}, {lon0, n}, {w, n}, {w, lat0}};
  double lo = 0.0, hi = 0.0;
  for (int i = 0; i < 8; i++)
    for (int j = i + 1; j < 8; j++) {
      const double k = line_scale(p, at[i][0], at[i][1], at[j][0], at[j][1]);
      if (k < 0.0) return RESULT_REPORTED;
      if (lo == 0.0 || k < lo) lo = k;
      if (k > hi) hi = k;
    }
  local_projection_set_scale(p, 2.0 / (lo + hi));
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

// Longitude by column and latitude by row, projected once each: the conformal latitude's
// powers would otherwise cost more than the rest of the point pass.
int add_points_local(ImportContext *ctx, MeshBuild *build) {
  LocalProjection p;
  if (local_projection_for_area(ctx, &p) != RESULT_OK) return RESULT_QUIET;
  LocalRow *rows = malloc(sizeof(LocalRow) * (size_t)(ctx->grid_rows > 0 ? ctx->grid_rows : 1));
  if (rows == NULL) return RESULT_NO_MEMORY;
  for (int32_t r = 0; r < ctx->grid_rows; r++) {
    double lon, lat;
    position_lon_lat(ctx, 0, r, &lon, &lat);
    local_projection_row(&p, lat, &rows[r]);
  }
  int rc = RESULT_OK;
  for (int32_t c = 0; c < ctx->grid_cols && rc == RESULT_OK; c++) {
    double lon, lat;
    position_lon_lat(ctx, c, 0, &lon, &lat);
    LocalColumn column;
    local_projection_column(&p, lon, &column);
    for (int32_t r = 0; r < ctx->grid_rows; r++) {
      double e, east, north;
      if (!point_elevation(ctx, build, c, r, &e)) continue;
      if (local_projection_point(&p, &column, &rows[r], &east, &north, NULL) != 0) {
        rc = RESULT_QUIET;
        break;
      }
      double xyz[3] = {east * ctx->scale_x, e * ctx->scale_y, north * ctx->scale_z};
      if ((rc = make_point(ctx, build, c, r, xyz)) != RESULT_OK) break;
    }
  }
  free(rows);
  return rc;
}
