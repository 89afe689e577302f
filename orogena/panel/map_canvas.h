/*
 * map_canvas.h - the 256 x 256 map inside the area panel.
 *
 * Shows the current data type's preview image (import context `preview[data_type]`) in false
 * colour, lets the user scroll ("Move", or Alt-drag in "Selct"), zoom ("Zoom": click to zoom in
 * about the point, Ctrl- or Alt-click to zoom out) and drag a rubber band ("Selct") whose
 * release sets the area. The picture is drawn pixel by pixel into the context's
 * `canvas_raster` and copied to the panel at (120, 300). The "GSI MEM" and "GDAL RASTER" maps
 * are clamped at their edges; the "USGS DEM" map wraps east-west around the globe. A "GDAL
 * RASTER" image without a sound geo-reference stays blank, and the first drawing of it in a
 * run says why through the message service.
 *
 * The mouse callbacks are registered with the area panel (main_panel.h); they take panel
 * coordinates and test the canvas bounds themselves. Each slot keeps its own zoom and scroll,
 * which persist from run to run.
 */
#ifndef OROGENA_PANEL_MAP_CANVAS_H
#define OROGENA_PANEL_MAP_CANVAS_H

#include <stdint.h>

#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CANVAS_SIZE 256
#define CANVAS_PANEL_X 120
#define CANVAS_PANEL_Y 300
#define CANVAS_MAX_ZOOM 7

/* Palette entry of a preview byte: red, green, blue, 0..255 each. */
const uint8_t *canvas_palette(uint8_t value);

/* Draws the current data type's map (or a blank canvas) and copies it to the panel. Does
 * nothing while the area panel has no raster. */
void redraw_canvas(ImportContext *ctx);

/* Panel mouse callbacks; user_data is the import context, x and y panel coordinates,
 * qualifiers the host's IQ_* / MOUSE_* bits. */
void on_mouse_button(LWPanelID panel, void *user_data, int qualifiers, int x, int y);
void on_mouse_move(LWPanelID panel, void *user_data, int qualifiers, int x, int y);

#ifdef __cplusplus
}
#endif

#endif
