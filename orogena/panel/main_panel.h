/*
 * main_panel.h - the area panel that every run shows before any data is read.
 *
 * open_area_panel() (declared in import_context.h) builds a 540 x 560 classic panel of 27
 * unlabelled value controls through the host's panel service, paints the row texts beside
 * them, opens it modally and, on OK, runs the checks and the confirmation caps. Every control
 * event writes the panel's values into the import context at once, so Cancel keeps the edits;
 * only OK refuses input (an empty data directory, an area narrower than one arc-second, an
 * unknown data type).
 *
 * The map canvas (map_canvas.h) and the options panel (option_panel.h) live inside this panel;
 * they call back into read_controls / write_controls to keep controls and context in step.
 *
 * One panel exists at a time; its control handles are module-level state, valid only while
 * open_area_panel runs.
 */
#ifndef OROGENA_PANEL_MAIN_PANEL_H
#define OROGENA_PANEL_MAIN_PANEL_H

#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The controls, in the order they are created. */
enum {
  AREA_DATA_TYPE = 0,
  AREA_DATA_DIR,
  AREA_COORDINATE,
  AREA_LON_HEMISPHERE,
  AREA_LON_DEG,
  AREA_LON_MIN,
  AREA_LON_SEC,
  AREA_LAT_HEMISPHERE,
  AREA_LAT_DEG,
  AREA_LAT_MIN,
  AREA_LAT_SEC,
  AREA_LON_WIDTH_DEG,
  AREA_LON_WIDTH_MIN,
  AREA_LON_WIDTH_SEC,
  AREA_LON_WIDTH_KM,
  AREA_LAT_WIDTH_DEG,
  AREA_LAT_WIDTH_MIN,
  AREA_LAT_WIDTH_SEC,
  AREA_LAT_WIDTH_KM,
  AREA_GRID_COLS,
  AREA_GRID_ROWS,
  AREA_SCALE_X,
  AREA_SCALE_Y,
  AREA_SCALE_Z,
  AREA_ADVANCED,
  AREA_CANVAS,
  AREA_CANVAS_MODE,
  AREA_CONTROL_COUNT
};

#define AREA_PANEL_WIDTH 540
#define AREA_PANEL_HEIGHT 560

/* Mesh resolution range of the panel (the OK caps may go beyond it). A test build may set
 * another range; hosts learn it from the run report, never from here. */
#ifndef GRID_MIN
#define GRID_MIN 10
#endif
#ifndef GRID_MAX
#define GRID_MAX 512
#endif
#ifndef GRID_MAX_ADAPTIVE
#define GRID_MAX_ADAPTIVE 8192 /* with a maximum error above 0 (adaptive.h) */
#endif

/* Copies every control into the context, limits and normalises, and shows the result.
 * `changed` is the control whose event triggered the read, or null. */
void read_controls(ImportContext *ctx, LWControl *changed);
/* Copies the context into every control. */
void write_controls(ImportContext *ctx);

/* Host callbacks; user_data is the import context. */
void draw_panel(LWPanelID panel, void *user_data, int draw_mode);

/* The panel's control of that index while the panel is open, else null. */
LWControl *area_control(int index);

/* The names the panel shows for a data type and a coordinate mode; "" for an index it has
 * no item for. */
const char *data_type_name(int data_type);
const char *coordinate_mode_name(int coordinate_mode);

#ifdef __cplusplus
}
#endif

#endif
