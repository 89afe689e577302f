/*
 * area_geometry.h - the area to import: its normalisation, widths, edges, the mapping between
 * map-canvas pixels, preview pixels and degrees, and the caps applied at OK.
 *
 * The area is a centre (center_lon, center_lat) and two full widths (lon_width, lat_width),
 * four AngleRecords in the import context. Everything derived from them (the kilometre widths
 * and the four edges the readers use) is recomputed by normalize_area(), which the main panel
 * runs after every read of its controls.
 *
 * Three coordinate systems meet on the map canvas:
 *   canvas   (x, y): 0..255 pixels of the 256 x 256 canvas, of the current data type's slot;
 *   preview  (col, row): real-valued pixels of the 4096 x 4096 preview image;
 *                     col = (view_x + x) x f, row = (view_y + y) x f, f = zoom_factor(zoom);
 *   geographic (lon, lat): degrees, by the preview file's geo-reference (preview_file.h; the
 *                     GDAL raster map's from its sidecar, preview_raster.h).
 * Geometry keeps real values; only drawing truncates to whole preview pixels.
 *
 * Typical calls:
 *   read_controls:     set_dms(...) or set_lon_width_km(...); normalize_area(ctx);
 *   apply_mode_states: limit_gsi_widths(ctx); normalize_area(ctx);
 *   mouse release:     area_from_band(ctx); then write and read the controls back;
 *   OK:                area_too_narrow(ctx) refuses; apply_confirmation_caps(ctx).
 *
 * All functions return RESULT_OK unless said otherwise. Arithmetic is double, in the order of
 * the formulas; conversions to integers truncate toward zero.
 */
#ifndef OROGENA_PANEL_AREA_GEOMETRY_H
#define OROGENA_PANEL_AREA_GEOMETRY_H

#include "formats/gtopo30_world.h"
#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Narrowest width OK accepts: one arc-second (1/3600 degree). */
#define AREA_MIN_WIDTH 0.0002777777777777778
/* Widest area "GSI MEM" keeps when its mode is (re)applied, degrees. */
#define GSI_MAX_WIDTH 30.0
/* Source samples per degree (GTOPO30: GTOPO30_SAMPLES_PER_DEGREE, the tile reader's). */
#define GSI_SAMPLES_PER_LON_DEGREE 1600.0
#define GSI_SAMPLES_PER_LAT_DEGREE 2400.0

/* ------------------------------------------------------------------ the area itself --- */

/* After every read of the main panel: centre latitude held to +-90, centre longitude wrapped
 * into [-180, 180), latitude width held to 180; then lon_width_km, lat_width_km, west_lon,
 * east_lon, north_colat and south_colat from the degrees. The longitude width is not limited
 * (set_degrees keeps it within 360), and the edges may pass a pole or the 180 meridian. */
int normalize_area(ImportContext *ctx);

/* The kilometre rule, for the one kilometre field that changed: the typed value is kept in
 * lon_width_km / lat_width_km and the width set from it (km / 80, km / 120). A negative value
 * gives a negative width until the width is next read from its degree fields. The other
 * width is not touched; normalize_area() follows and recomputes both kilometre values.
 * A NaN entry changes nothing; an infinite one gives the widest width, 360 degrees. */
int set_lon_width_km(ImportContext *ctx, double km);
int set_lat_width_km(ImportContext *ctx, double km);

/* The "GSI MEM" width limit: with data_type 0, each width above 30 degrees becomes 30. Does
 * nothing for other data types. Does not normalise: the caller runs normalize_area(). */
int limit_gsi_widths(ImportContext *ctx);

/* 1 when either width is below one arc-second (OK then refuses with "no data"), else 0. */
int area_too_narrow(const ImportContext *ctx);

/* ------------------------------------------------------------------- conversions --- */

/* Preview pixels per canvas pixel: 16 / 2^zoom, zoom held to 0..7 (16, 8, ... 0.125). */
double zoom_factor(int32_t zoom);

/* Canvas pixel of data type's slot (its zoom and view) to longitude and latitude, and back.
 * Nothing is wrapped or limited: a GTOPO30 view scrolled by whole image widths gives
 * longitudes off by multiples of 360, and rows beyond the poles give latitudes beyond +-90.
 * Data type 2 maps through its slot's geo-reference (`ref`, preview_loader.h) and only while
 * that is sound (`ref_sound`). RESULT_QUIET, outputs untouched, for any other data type or a
 * data type 2 slot without a sound geo-reference. */
int canvas_to_geo(const ImportContext *ctx, int32_t data_type, double x, double y, double *lon,
                  double *lat);
int geo_to_canvas(const ImportContext *ctx, int32_t data_type, double lon, double lat, double *x,
                  double *y);

/* ----------------------------------------------------------------- the rubber band --- */

/* When a rubber band is released in Select mode: the centre and the widths from the corners
 * (band_x0, band_y0) and (band_x1, band_y1) of the current data type's slot. Latitudes are
 * held to +-90; a GTOPO30 or GDAL raster centre longitude is wrapped into [-180, 180). A click
 * without a drag (both widths exactly 0) moves the centre and keeps the widths; otherwise
 * both widths and both kilometre values are set, even when one of them is 0. Does nothing
 * where canvas_to_geo() has no position. Does not normalise: the mouse handler reads the controls
 * back. */
int area_from_band(ImportContext *ctx);

/* ---------------------------------------------------------------- caps at OK --- */

/* Source samples that the area spans along longitude and latitude for data_type, truncated:
 * GSI MEM 1600 and 2400 a degree, USGS DEM 120. RESULT_QUIET, outputs untouched, for another
 * data type. */
int source_sample_counts(const ImportContext *ctx, int32_t *cols, int32_t *rows);

/* After OK and its checks: when grid_cols > 0.99 x cols or grid_rows > 0.99 x rows, both
 * become the source counts (this can raise them, or take them outside 10..512, or to 0);
 * when texture_size > 0.99 x cols or > 0.99 x rows, it becomes the smaller count. Does
 * nothing for a data type other than 0 and 1. */
int apply_confirmation_caps(ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
