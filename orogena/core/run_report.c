#include "orogena/core/run_report.h"

#include <stdio.h>
#include <string.h>

#include "orogena/mesh/local_projection.h"
#include "orogena/mesh/mesh_build.h"
#include "orogena/panel/area_geometry.h"
#include "orogena/panel/main_panel.h"

/* ---- How the positions were made ------------------------------------------------------- */

// The text of the horizontal coordinates for the run's mode. RESULT_OK, or RESULT_QUIET when
// the mode is unknown or the text does not fit.
static int projection_text(const ImportContext *ctx, char *text, size_t size) {
  int n = -1;
  switch (ctx->coordinate_mode) {
    case COORDINATE_PROJECTION: {
      double east, north;
      flat_map_scale(ctx, &east, &north);
      n = snprintf(text, size, "flat map, %.3f m a degree east and %.3f m north at any latitude",
                   east, north);
      break;
    }
    case COORDINATE_GEOCENTRIC:
      n = snprintf(text, size, "sphere of radius %.0f m about the origin, north pole at +y",
                   EARTH_RADIUS);
      break;
    case COORDINATE_LOCAL: {
      LocalProjection p;
      if (local_projection_for_area(ctx, &p) != RESULT_OK) return RESULT_QUIET;
      return local_projection_text(&p, text, size) == 0 ? RESULT_OK : RESULT_QUIET;
    }
    default:
      break;
  }
  if (n < 0 || (size_t)n >= size) {
    if (size > 0) text[0] = '\0';
    return RESULT_QUIET;
  }
  return RESULT_OK;
}

static void elevation_range(const ImportContext *ctx, double *lo, double *hi) {
  int found = 0;
  *lo = *hi = 0.0;
  if (ctx->grid_sum == NULL || ctx->grid_count == NULL) return;
  for (int32_t c = 0; c < ctx->grid_cols; c++)
    for (int32_t r = 0; r < ctx->grid_rows; r++) {
      if (ctx->grid_count[c][r] <= 0) continue;
      const double v = ctx->grid_sum[c][r];
      if (!found || v < *lo) *lo = v;
      if (!found || v > *hi) *hi = v;
      found = 1;
    }
}

/* ---- The report ------------------------------------------------------------------------ */

void send_run_report(ImportContext *ctx, int mesh_built, int texture_written) {
  if (ctx->global_fn == NULL) return;
  LWRunReportFuncs *service = ctx->global_fn(LWRUNREPORT_GLOBAL, 0);
  if (service == NULL || service->report == NULL) return;
  char projection[256];
  if (projection_text(ctx, projection, sizeof projection) != RESULT_OK) projection[0] = '\0';
  LWRunReport report;
  memset(&report, 0, sizeof report);
  report.version = LW_RUN_REPORT_VERSION;
  report.data_type = ctx->data_type;
  report.data_type_name = data_type_name(ctx->data_type);
  report.coordinate_mode = ctx->coordinate_mode;
  report.mode_name = coordinate_mode_name(ctx->coordinate_mode);
  report.west = ctx->west_lon;
  report.east = ctx->east_lon;
  report.north = 90.0 - ctx->north_colat;
  report.south = 90.0 - ctx->south_colat;
  report.center_lon = (ctx->west_lon + ctx->east_lon) * 0.5;
  report.center_lat = (report.north + report.south) * 0.5;
  report.grid_cols = ctx->grid_cols;
  report.grid_rows = ctx->grid_rows;
  report.scale_x = ctx->scale_x;
  report.scale_y = ctx->scale_y;
  report.scale_z = ctx->scale_z;
  report.units = "m";
  report.projection = projection;
  report.ground_width = wgs84_parallel_arc(report.center_lat, ctx->east_lon - ctx->west_lon);
  report.ground_height = wgs84_meridian_arc(report.south, report.north);
  elevation_range(ctx, &report.elevation_min, &report.elevation_max);
  report.mesh_built = mesh_built ? 1 : 0;
  report.texture_path = texture_written ? ctx->texture_path : "";
  report.grid_min = GRID_MIN;
  report.grid_max = ctx->max_error > 0.0 ? GRID_MAX_ADAPTIVE : GRID_MAX;
  report.panel_grid_cols = ctx->panel_grid_cols;
  report.panel_grid_rows = ctx->panel_grid_rows;
  int32_t data_cols = -1, data_rows = -1;
  if (source_sample_counts(ctx, &data_cols, &data_rows) != RESULT_OK) data_cols = data_rows = -1;
  report.data_cols = data_cols;
  report.data_rows = data_rows;
  report.texture_size = texture_written ? ctx->texture_size : 0;
  report.panel_texture_size = ctx->panel_texture_size;
  service->report(&report);
}
