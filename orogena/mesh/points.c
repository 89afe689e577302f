#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "orogena/mesh/adaptive.h"
#include "orogena/mesh/mesh_build.h"
#include "platform/memory_info.h"

/* ---- Colour and texture coordinate --------------------------------------------------- */

/* The colour ramp at t in 0..4 (clamped by the caller): component of entry k plus the
 * fraction of the step to entry k + 1, k = 1..4. */
static double ramp_component(const ImportContext *ctx, double t, int component) {
  double s = t + 1.0;
  int k = (int)s;
  double lo = ctx->ramp_colors[k][component];
  double hi = ctx->ramp_colors[k + 1][component];
  return lo + (s - (double)k) * (hi - lo);
}

/* v is the raw mean, or -1.0 for a position without data. */
static void set_point_color(ImportContext *ctx, MeshBuild *build, LWPntID point, double v) {
  if (point == NULL) return;
  double t = (v - build->elev_min) / (build->elev_max - build->elev_min) * 4.0;
  // A flat grid gives 0/0: its points take the bottom of the ramp.
  if (t < 0.0 || isnan(t))
    t = 0.0;
  else if (t >= 4.0)
    // The float literal widened (3.99999904632568359375), not the double 3.999999 the texture
    // uses: the vertex colours of the top of the range depend on it to the last bit.
    t = (double)3.999999f;
  float rgb[3];
  for (int i = 0; i < 3; i++)
    rgb[i] = (float)(v < 0.0 ? ctx->ramp_colors[RAMP_SEA][i] : ramp_component(ctx, t, i));
  build->edit->pntVMap(build->edit->state, point, LWVMAP_RGB, ctx->color_map_name, 3, rgb);
}

// A grid one point wide has no step along that direction: its points stand in the middle of
// the area, which is where the projection places them too.
static double fraction(int32_t index, int32_t count) {
  if (count <= 1) return 0.5;
  return (double)index / (double)(count - 1);
}

static void set_point_uv(ImportContext *ctx, MeshBuild *build, LWPntID point, int32_t c,
                         int32_t r) {
  if (point == NULL) return;
  float uv[2] = {(float)fraction(c, ctx->grid_cols), (float)fraction(r, ctx->grid_rows)};
  build->edit->pntVMap(build->edit->state, point, LWVMAP_TXUV, ctx->uv_map_name, 2, uv);
}

/* ---- The point pass ------------------------------------------------------------------ */

int make_point(ImportContext *ctx, MeshBuild *build, int32_t c, int32_t r, double *xyz) {
  LWPntID id = build->edit->addPoint(build->edit->state, xyz);
  if (id == NULL) return RESULT_QUIET;
  if (build->adaptive != NULL)
    adaptive_set_id(build->adaptive, c, r, id);
  else
    build->point_ids[(size_t)c * (size_t)ctx->grid_rows + (size_t)r] = id;
  if (ctx->make_vertex_colors) {
    // The raw mean, neither scaled nor replaced by the sea level.
    double v = ctx->grid_count[c][r] != 0 ? ctx->grid_sum[c][r] : -1.0;
    set_point_color(ctx, build, id, v);
  }
  if (ctx->make_texture) set_point_uv(ctx, build, id, c, r);
  return RESULT_OK;
}

int point_elevation(const ImportContext *ctx, const MeshBuild *build, int32_t c, int32_t r,
                    double *e) {
  if (build->adaptive != NULL && !adaptive_keeps(build->adaptive, c, r)) return 0;
  if (ctx->grid_count[c][r] > 0) {
    *e = ctx->grid_sum[c][r];
    return 1;
  }
  if (!ctx->make_sea_polygon) return 0;
  *e = ctx->sea_level;
  return 1;
}

// Ground metres between two grid positions, east and north. The factors stay in this order:
// GSI rows are "80 km a degree, times 1.5" applied last, not 120 km a degree, and folding the
// 1.5 into the constant or dividing first changes the last bit of the points. A raster takes
// the GTOPO30 spacing: the same metres a degree both ways.
static void projection_steps(const ImportContext *ctx, double *sx, double *sz) {
  if (ctx->data_type == DATA_TYPE_GTOPO30 || ctx->data_type == DATA_TYPE_RASTER) {
    *sx = ctx->lon_width.degrees * GTOPO30_METRES_PER_DEGREE / ctx->grid_cols;
    *sz = ctx->lat_width.degrees * GTOPO30_METRES_PER_DEGREE / ctx->grid_rows;
  } else {
    *sx = ctx->lon_width.degrees * GSI_METRES_PER_DEGREE / ctx->grid_cols;
    *sz = ctx->lat_width.degrees * GSI_METRES_PER_DEGREE / ctx->grid_rows * 1.5;
  }
}

void flat_map_scale(const ImportContext *ctx, double *east, double *north) {
  double sx, sz;
  projection_steps(ctx, &sx, &sz);
  *east = ctx->lon_width.degrees > 0.0 ? sx * ctx->grid_cols / ctx->lon_width.degrees : 0.0;
  *north = ctx->lat_width.degrees > 0.0 ? sz * ctx->grid_rows / ctx->lat_width.degrees : 0.0;
}

/* RESULT_OK or RESULT_QUIET */
static int add_points_projection(ImportContext *ctx, MeshBuild *build) {
  double sx, sz;
  projection_steps(ctx, &sx, &sz);
  double hc = (ctx->grid_cols - 1) * 0.5;
  double hr = (ctx->grid_rows - 1) * 0.5;
  for (int32_t c = 0; c < ctx->grid_cols; c++) {
    for (int32_t r = 0; r < ctx->grid_rows; r++) {
      double e;
      if (!point_elevation(ctx, build, c, r, &e)) continue;
      double xyz[3];
      xyz[0] = (c - hc) * sx * ctx->scale_x;
      xyz[1] = e * ctx->scale_y;
      xyz[2] = (r - hr) * ctx->scale_z * sz;
      int rc = make_point(ctx, build, c, r, xyz);
      if (rc != RESULT_OK) return rc;
    }
  }
  return RESULT_OK;
}

/* RESULT_OK or RESULT_QUIET */
static int add_points_geocentric(ImportContext *ctx, MeshBuild *build) {
  double span_lon = ctx->east_lon - ctx->west_lon;
  double span_colat = ctx->north_colat - ctx->south_colat;
  double dlon = span_lon / (ctx->grid_cols - 1);
  double dcolat = span_colat / (ctx->grid_rows - 1);
  for (int32_t c = 0; c < ctx->grid_cols; c++) {
    double lon = ctx->grid_cols > 1 ? c * dlon + ctx->west_lon : span_lon * 0.5 + ctx->west_lon;
    double phi = lon * DEGREES_TO_RADIANS;
    double sin_phi = sin(phi), cos_phi = cos(phi);
    for (int32_t r = 0; r < ctx->grid_rows; r++) {
      double e;
      if (!point_elevation(ctx, build, c, r, &e)) continue;
      double colat =
          ctx->grid_rows > 1 ? r * dcolat + ctx->south_colat : span_colat * 0.5 + ctx->south_colat;
      double theta = colat * DEGREES_TO_RADIANS;
      double radius = e * ctx->scale_y + EARTH_RADIUS;
      double sin_theta = sin(theta);
      double xyz[3];
      xyz[0] = radius * sin_theta * sin_phi;
      xyz[1] = radius * cos(theta);
      xyz[2] = -radius * sin_theta * cos_phi;
      int rc = make_point(ctx, build, c, r, xyz);
      if (rc != RESULT_OK) return rc;
    }
  }
  return RESULT_OK;
}

/* ---- Range of the positions ---------------------------------------------------------- */

// Hosts keep and save positions as single-precision numbers: a position beyond that range
// (or not a number, as infinity times 0 gives) would become an infinite point in a saved file,
// or a point the host refuses. Every coordinate is a product that grows toward the grid's
// edges and the elevation extremes, so the positions there, worked out as the point pass works
// them out, bound all the others.
static int coordinate_ok(double v) {
  return isfinite(v) && fabs(v) <= (double)FLT_MAX;
}

// The lowest and highest mean of the positions with data, in one pass over the grid for both
// the range check and the vertex colours. Returns 0, leaving *lo and *hi as they were, when no
// position has data.
static int find_elevation_range(const ImportContext *ctx, double *lo, double *hi) {
  int found = 0;
  for (int32_t c = 0; c < ctx->grid_cols; c++)
    for (int32_t r = 0; r < ctx->grid_rows; r++) {
      if (ctx->grid_count[c][r] <= 0) continue;
      double v = ctx->grid_sum[c][r];
      if (!found || v < *lo) *lo = v;
      if (!found || v > *hi) *hi = v;
      found = 1;
    }
  return found;
}

/* 1 when every position the point pass would make is a finite single-precision number;
 * build_mesh refuses the scale with a message otherwise, before the edit begins. FOUND says
 * whether LO and HI, the range of the means, exist. */
static int positions_in_range(const ImportContext *ctx, int found, double lo, double hi) {
  double e[3];
  int count = 0;
  if (found) {
    e[count++] = lo;
    e[count++] = hi;
  }
  if (ctx->make_sea_polygon) e[count++] = ctx->sea_level;
  if (ctx->coordinate_mode == COORDINATE_GEOCENTRIC) {
    // Each coordinate is the radius times sines and cosines.
    for (int i = 0; i < count; i++)
      if (!coordinate_ok(e[i] * ctx->scale_y + EARTH_RADIUS)) return 0;
    return 1;
  }
  if (ctx->coordinate_mode == COORDINATE_LOCAL) {
    if (local_positions_in_range(ctx) != 1) return 0;
    for (int i = 0; i < count; i++)
      if (!coordinate_ok(e[i] * ctx->scale_y)) return 0;
    return 1;
  }
  double sx, sz;
  projection_steps(ctx, &sx, &sz);
  double hc = (ctx->grid_cols - 1) * 0.5;
  double hr = (ctx->grid_rows - 1) * 0.5;
  int32_t last_c = ctx->grid_cols - 1, last_r = ctx->grid_rows - 1;
  if (!coordinate_ok((0 - hc) * sx * ctx->scale_x) ||
      !coordinate_ok((last_c - hc) * sx * ctx->scale_x) ||
      !coordinate_ok((0 - hr) * ctx->scale_z * sz) ||
      !coordinate_ok((last_r - hr) * ctx->scale_z * sz))
    return 0;
  for (int i = 0; i < count; i++)
    if (!coordinate_ok(e[i] * ctx->scale_y)) return 0;
  return 1;
}

/* ---- The build ----------------------------------------------------------------------- */

// One block, all null. The machine is asked first: on a system that over-commits, a block
// beyond what it holds would be granted and kill the process when touched.
static LWPntID *alloc_point_ids(const ImportContext *ctx) {
  if (ctx->grid_cols < 0 || ctx->grid_rows < 0) return NULL;
  size_t count = (size_t)ctx->grid_cols * (size_t)ctx->grid_rows;
  if (count == 0) count = 1;
  double bytes = (double)count * (double)sizeof(LWPntID);
  unsigned long long available = platform_available_memory();
  if (available != (unsigned long long)-1 && bytes > (double)available) return NULL;
  return calloc(count, sizeof(LWPntID));
}

static int make_geometry(ImportContext *ctx, MeshBuild *build) {
  int rc;
  if (ctx->max_error > 0.0) {
    // The triangles are chosen first: only their corners become points.
    rc = adaptive_plan(ctx, &build->adaptive);
    if (rc != RESULT_OK) return rc;
  } else {
    build->point_ids = alloc_point_ids(ctx);
    if (build->point_ids == NULL) return RESULT_NO_MEMORY;
  }
  switch (ctx->coordinate_mode) {
    case COORDINATE_PROJECTION:
      rc = add_points_projection(ctx, build);
      break;
    case COORDINATE_GEOCENTRIC:
      rc = add_points_geocentric(ctx, build);
      break;
    case COORDINATE_LOCAL:
      rc = add_points_local(ctx, build);
      break;
    default:
      rc = RESULT_QUIET;  // a mode the panel never sets: nothing to make, nothing to say
      break;
  }
  if (rc != RESULT_OK) return rc;
  if (build->adaptive != NULL) return adaptive_faces(ctx, build, build->adaptive);
  return ctx->triangulate ? add_triangles(ctx, build) : add_quads(ctx, build);
}

// What the bound made of the grid, measured on the triangles themselves.
static void report_adaptive_mesh(ImportContext *ctx) {
  char line1[96], line2[160];
  int n1 = snprintf(line1, sizeof line1, "Adaptive mesh: %.0f triangles", ctx->adaptive_triangles);
  int n2 = snprintf(line2, sizeof line2, "within %g m of the grid; largest error %.4f m",
                    ctx->max_error, ctx->adaptive_largest_error);
  if (n1 < 0 || n1 >= (int)sizeof line1 || n2 < 0 || n2 >= (int)sizeof line2) return;
  show_info(ctx, line1, line2);
}

int build_mesh(ImportContext *ctx) {
  if (ctx->mod_command == NULL || ctx->mod_command->editBegin == NULL) return RESULT_NO_LOCAL;
  // Without data the range stays empty; no point then takes a colour from it.
  MeshBuild build = {NULL, NULL, 9.9e30, -9.9e30, NULL};
  const int found = find_elevation_range(ctx, &build.elev_min, &build.elev_max);
  if (ctx->coordinate_mode == COORDINATE_LOCAL && local_positions_in_range(ctx) < 0) {
    show_error(ctx, "Area too large for LOCAL.",
               "Every point must lie within 90 degrees of the area's centre.");
    return RESULT_REPORTED;
  }
  if (!positions_in_range(ctx, found, build.elev_min, build.elev_max)) {
    show_error(ctx, "Scale too large.", "Positions would lie beyond what a mesh can hold.");
    return RESULT_REPORTED;
  }
  build.edit = ctx->mod_command->editBegin(0, 0, 1);
  if (build.edit == NULL) return RESULT_NO_LOCAL;
  int rc = make_geometry(ctx, &build);
  // The edit is ended whatever happened: after a failure or an abort the points and polygons
  // made so far stay in the mesh, as they would after a run that was left to finish.
  build.edit->done(build.edit->state, EDERR_NONE, 0);
  free(build.point_ids);
  if (build.adaptive != NULL && rc == RESULT_OK) report_adaptive_mesh(ctx);
  adaptive_free(build.adaptive);
  return rc;
}
