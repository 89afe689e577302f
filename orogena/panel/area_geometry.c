#include "orogena/panel/area_geometry.h"

#include <limits.h>
#include <math.h>

#include "formats/preview_file.h"
#include "orogena/core/truncation.h"

/* ---- The area itself ------------------------------------------------------------------ */

int normalize_area(ImportContext *ctx) {
  limit_magnitude(&ctx->center_lat, 90.0);
  wrap_longitude(&ctx->center_lon);
  limit_magnitude(&ctx->lat_width, 180.0);
  ctx->lat_width_km = ctx->lat_width.degrees * KM_PER_LAT_DEGREE;
  ctx->lon_width_km = ctx->lon_width.degrees * KM_PER_LON_DEGREE;
  ctx->west_lon = ctx->center_lon.degrees - ctx->lon_width.degrees * 0.5;
  ctx->east_lon = ctx->center_lon.degrees + ctx->lon_width.degrees * 0.5;
  ctx->north_colat = 90.0 - (ctx->center_lat.degrees + ctx->lat_width.degrees * 0.5);
  ctx->south_colat = 90.0 - (ctx->center_lat.degrees - ctx->lat_width.degrees * 0.5);
  return RESULT_OK;
}

// A value that is not a number (a float field can carry one) is ignored: the width stays, and
// normalize_area() shows its kilometres again. The width is km x 0.0125 and km x 0.00833...,
// not km / KM_PER_LON_DEGREE and km / KM_PER_LAT_DEGREE: the products round differently from
// the quotients, and the degrees (so the area and its mesh) must keep the products' bits.
int set_lon_width_km(ImportContext *ctx, double km) {
  if (isnan(km)) return RESULT_OK;
  ctx->lon_width_km = km;
  set_degrees(&ctx->lon_width, km * 0.0125);
  return RESULT_OK;
}

int set_lat_width_km(ImportContext *ctx, double km) {
  if (isnan(km)) return RESULT_OK;
  ctx->lat_width_km = km;
  set_degrees(&ctx->lat_width, km * 0.008333333333333333);
  return RESULT_OK;
}

int limit_gsi_widths(ImportContext *ctx) {
  if (ctx->data_type != DATA_TYPE_GSI_MEM) return RESULT_OK;
  if (ctx->lon_width.degrees > GSI_MAX_WIDTH) set_degrees(&ctx->lon_width, GSI_MAX_WIDTH);
  if (ctx->lat_width.degrees > GSI_MAX_WIDTH) set_degrees(&ctx->lat_width, GSI_MAX_WIDTH);
  return RESULT_OK;
}

int area_too_narrow(const ImportContext *ctx) {
  return ctx->lon_width.degrees < AREA_MIN_WIDTH || ctx->lat_width.degrees < AREA_MIN_WIDTH;
}

/* ---- Conversions ----------------------------------------------------------------------- */

double zoom_factor(int32_t zoom) {
  if (zoom < 0) zoom = 0;
  if (zoom > 7) zoom = 7;
  return 16.0 / (double)(1 << zoom);
}

/* Canvas pixel of a slot's view to real-valued preview column and row, and back. */
static void canvas_to_preview(const PreviewSlot *slot, double x, double y, double *col,
                              double *row) {
  double f = zoom_factor(slot->zoom);
  *col = ((double)slot->view_x + x) * f;
  *row = ((double)slot->view_y + y) * f;
}

static void preview_to_canvas(const PreviewSlot *slot, double col, double row, double *x,
                              double *y) {
  double f = zoom_factor(slot->zoom);
  *x = col / f - (double)slot->view_x;
  *y = row / f - (double)slot->view_y;
}

// The GDAL raster map has a position only through the geo-reference read beside it.
static int known_data_type(const ImportContext *ctx, int32_t data_type) {
  if (data_type == DATA_TYPE_RASTER) return ctx->preview[data_type].ref_sound == 1;
  return data_type == DATA_TYPE_GSI_MEM || data_type == DATA_TYPE_GTOPO30;
}

int canvas_to_geo(const ImportContext *ctx, int32_t data_type, double x, double y, double *lon,
                  double *lat) {
  if (!known_data_type(ctx, data_type)) return RESULT_QUIET;
  const PreviewSlot *slot = &ctx->preview[data_type];
  double col, row;
  canvas_to_preview(slot, x, y, &col, &row);
  if (data_type == DATA_TYPE_RASTER) {
    *lon = preview_raster_col_to_lon(&slot->ref, col);
    *lat = preview_raster_row_to_lat(&slot->ref, row);
  } else {
    *lon = preview_col_to_lon(data_type, col);
    *lat = preview_row_to_lat(data_type, row);
  }
  return RESULT_OK;
}

int geo_to_canvas(const ImportContext *ctx, int32_t data_type, double lon, double lat, double *x,
                  double *y) {
  if (!known_data_type(ctx, data_type)) return RESULT_QUIET;
  const PreviewSlot *slot = &ctx->preview[data_type];
  if (data_type == DATA_TYPE_RASTER) {
    preview_to_canvas(slot, preview_raster_lon_to_col(&slot->ref, lon),
                      preview_raster_lat_to_row(&slot->ref, lat), x, y);
  } else {
    preview_to_canvas(slot, preview_lon_to_col(data_type, lon), preview_lat_to_row(data_type, lat),
                      x, y);
  }
  return RESULT_OK;
}

/* ---- The rubber band ------------------------------------------------------------------- */

static double limit_latitude(double lat) {
  if (lat > 90.0) return 90.0;
  if (lat < -90.0) return -90.0;
  return lat;
}

// Into [-180, 180). The values are exact multiples of a power of two, so taking whole turns
// off with fmod gives the same result as adding 360 one turn at a time, without a loop that
// a far-scrolled view could make long.
static double wrap_180(double lon) {
  lon = fmod(lon, 360.0);
  if (lon < -180.0) lon += 360.0;
  if (lon >= 180.0) lon -= 360.0;
  return lon;
}

int area_from_band(ImportContext *ctx) {
  int32_t type = ctx->data_type;
  if (!known_data_type(ctx, type)) return RESULT_OK;
  const PreviewSlot *slot = &ctx->preview[type];

  /* --- Corners in degrees --- */
  double lon_a, lat_a, lon_b, lat_b;
  canvas_to_geo(ctx, type, slot->band_x0, slot->band_y0, &lon_a, &lat_a);
  canvas_to_geo(ctx, type, slot->band_x1, slot->band_y1, &lon_b, &lat_b);
  lat_a = limit_latitude(lat_a);
  lat_b = limit_latitude(lat_b);

  /* --- Centre and widths --- */
  double center_lon = (lon_a + lon_b) * 0.5;
  // A raster data set may lie across 180 degrees, its east edge beyond it.
  if (type != DATA_TYPE_GSI_MEM) center_lon = wrap_180(center_lon);
  double center_lat = (lat_a + lat_b) * 0.5;
  double width = fabs(lon_a - lon_b);
  double height = fabs(lat_a - lat_b);

  set_degrees(&ctx->center_lon, center_lon);
  set_degrees(&ctx->center_lat, center_lat);
  if (width == 0.0 && height == 0.0) return RESULT_OK;  // a click: only the centre moves
  set_degrees(&ctx->lon_width, width);
  ctx->lon_width_km = ctx->lon_width.degrees * KM_PER_LON_DEGREE;
  set_degrees(&ctx->lat_width, height);
  ctx->lat_width_km = ctx->lat_width.degrees * KM_PER_LAT_DEGREE;
  return RESULT_OK;
}

/* ---- Caps at OK ------------------------------------------------------------------------ */

int source_sample_counts(const ImportContext *ctx, int32_t *cols, int32_t *rows) {
  switch (ctx->data_type) {
    case DATA_TYPE_GSI_MEM:
      *cols = trunc_i32_held(ctx->lon_width.degrees * GSI_SAMPLES_PER_LON_DEGREE);
      *rows = trunc_i32_held(ctx->lat_width.degrees * GSI_SAMPLES_PER_LAT_DEGREE);
      return RESULT_OK;
    case DATA_TYPE_GTOPO30:
      *cols = trunc_i32_held(ctx->lon_width.degrees * GTOPO30_SAMPLES_PER_DEGREE);
      *rows = trunc_i32_held(ctx->lat_width.degrees * GTOPO30_SAMPLES_PER_DEGREE);
      return RESULT_OK;
    default:
      return RESULT_QUIET;
  }
}

int apply_confirmation_caps(ImportContext *ctx) {
  int32_t cols, rows;
  ctx->panel_grid_cols = ctx->grid_cols;
  ctx->panel_grid_rows = ctx->grid_rows;
  ctx->panel_texture_size = ctx->texture_size;
  if (source_sample_counts(ctx, &cols, &rows) != RESULT_OK) return RESULT_OK;
  // A mesh finer than the source would only repeat samples: both axes take the source
  // counts together, which may raise one of them.
  if ((double)ctx->grid_cols > 0.99 * (double)cols ||
      (double)ctx->grid_rows > 0.99 * (double)rows) {
    ctx->grid_cols = cols;
    ctx->grid_rows = rows;
  }
  if ((double)ctx->texture_size > 0.99 * (double)cols ||
      (double)ctx->texture_size > 0.99 * (double)rows) {
    ctx->texture_size = cols < rows ? cols : rows;
  }
  return RESULT_OK;
}
