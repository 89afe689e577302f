#include "orogena/panel/main_panel.h"

#include <string.h>

#include "orogena/panel/area_geometry.h"
#include "orogena/panel/map_canvas.h"
#include "orogena/panel/option_panel.h"
#include "platform/paths.h"

/* ---- Module-level state: one panel at a time ----------------------------------------------- */

static LWControl *g_controls[AREA_CONTROL_COUNT];

/* ---- Layout -----------------------------------------------------------------------------------
 */

static const char *const k_data_types[] = {"GSI MEM", "USGS DEM", "GDAL RASTER", NULL};
static const char *const k_coordinates[] = {"PROJECTION", "GEOCENTRIC", "LOCAL", NULL};
static const char *const k_east_west[] = {" East", " West", NULL};
static const char *const k_north_south[] = {"North", "South", NULL};
static const char *const k_canvas_modes[] = {"Selct", "Zoom", "Move", NULL};

// One control of the panel. create_controls hands the size, vertical flag and items to the host; x
// and y are applied later by place_controls.
typedef struct ControlSpec {
  const char *control_class;
  int width;
  int height;
  int vertical;
  const char *const *items;
  const char *label;
  int x, y;
} ControlSpec;

// Row i describes the control with enum index i, so the rows must stay in the order of the AREA_
// enum. For example, row 14 is the FloatControl at (420, 104), which is AREA_LON_WIDTH_KM. A
// control inserted in only one of the two lists would shift the meaning of those after it.
static const ControlSpec k_control_specs[AREA_CONTROL_COUNT] = {
    {"PopupControl", 200, 0, 0, k_data_types, "", 120, 8},
    {"DirControl", 60, 0, 0, NULL, "", 120, 32},
    {"PopupControl", 200, 0, 0, k_coordinates, "", 120, 176},
    {"ChoiceControl", 0, 0, 0, k_east_west, "", 120, 56},
    {"NumControl", 0, 0, 0, NULL, "", 220, 56},
    {"NumControl", 0, 0, 0, NULL, "", 320, 56},
    {"NumControl", 0, 0, 0, NULL, "", 420, 56},
    {"ChoiceControl", 0, 0, 0, k_north_south, "", 120, 80},
    {"NumControl", 0, 0, 0, NULL, "", 220, 80},
    {"NumControl", 0, 0, 0, NULL, "", 320, 80},
    {"NumControl", 0, 0, 0, NULL, "", 420, 80},
    {"NumControl", 0, 0, 0, NULL, "", 120, 104},
    {"NumControl", 0, 0, 0, NULL, "", 220, 104},
    {"NumControl", 0, 0, 0, NULL, "", 320, 104},
    {"FloatControl", 0, 0, 0, NULL, "", 420, 104},
    {"NumControl", 0, 0, 0, NULL, "", 120, 128},
    {"NumControl", 0, 0, 0, NULL, "", 220, 128},
    {"NumControl", 0, 0, 0, NULL, "", 320, 128},
    {"FloatControl", 0, 0, 0, NULL, "", 420, 128},
    {"NumControl", 0, 0, 0, NULL, "", 120, 200},
    {"NumControl", 0, 0, 0, NULL, "", 220, 200},
    {"FloatControl", 0, 0, 0, NULL, "", 120, 224},
    {"FloatControl", 0, 0, 0, NULL, "", 220, 224},
    {"FloatControl", 0, 0, 0, NULL, "", 320, 224},
    {"ButtonControl", 120, 0, 0, NULL, "Advanced option", 128, 248},
    {"CanvasControl", 256, 256, 0, NULL, "", 120, 296},
    {"ChoiceControl", 0, 0, 1, k_canvas_modes, "", 420, 320},
};

/* Row texts: x < 0 means right-aligned to end at x 120. */
typedef struct RowText {
  const char *text;
  int x, y;
} RowText;

// draw_panel compares x with exactly this value; another negative x would be used as a plain
// position.
#define RIGHT_ALIGNED (-1)
#define ROW_TEXT_RIGHT_EDGE 120

// A text's y is the y of its control row plus 6 (control row 56, text 62), so moving a row means
// changing both tables.
static const RowText k_row_texts[] = {
    {"Data Type", RIGHT_ALIGNED, 14},
    {"Data Directory", RIGHT_ALIGNED, 38},
    {"Center Longitude", RIGHT_ALIGNED, 62},
    {"(deg)", 292, 62},
    {"(min)", 392, 62},
    {"(sec)", 492, 62},
    {"Center Latitude", RIGHT_ALIGNED, 86},
    {"(deg)", 292, 86},
    {"(min)", 392, 86},
    {"(sec)", 492, 86},
    {"Longitude Width", RIGHT_ALIGNED, 110},
    {"(deg)", 192, 110},
    {"(min)", 292, 110},
    {"(sec)", 392, 110},
    {"(km)", 492, 110},
    {"Latitude Width", RIGHT_ALIGNED, 134},
    {"(deg)", 192, 134},
    {"(min)", 292, 134},
    {"(sec)", 392, 134},
    {"(km)", 492, 134},
    {"Coordinate", RIGHT_ALIGNED, 182},
    {"Mesh resolution Long.", RIGHT_ALIGNED, 206},
    {"   Lat.", 192, 206},
    {"Scale  X", RIGHT_ALIGNED, 230},
    {"     Y", 192, 230},
    {"     Z", 292, 230},
};

/* Separators: a light line over a dark one, twice. */
static const int k_separator_y[] = {162, 282};

/* ---- Value transfer ------------------------------------------------------------------------- */

LWControl *area_control(int index) {
  if (index < 0 || index >= AREA_CONTROL_COUNT) return NULL;
  // Null also before the control has been created and after destroy_panel has cleared the table.
  return g_controls[index];
}

// The value starts at 0, which is what the caller gets when the control does not exist.
static int get_int(int index) {
  LWControl *c = g_controls[index];
  LWValue v = {LWT_INTEGER, 0, 0.0, NULL, 0, NULL};
  if (c != NULL) c->get(c, CTL_VALUE, &v);
  return v.intv;
}

static double get_float(int index) {
  LWControl *c = g_controls[index];
  LWValue v = {LWT_FLOAT, 0, 0.0, NULL, 0, NULL};
  if (c != NULL) c->get(c, CTL_VALUE, &v);
  return v.fltv;
}

static void set_int(int index, int value) {
  LWControl *c = g_controls[index];
  LWValue v = {LWT_INTEGER, value, 0.0, NULL, 0, NULL};
  if (c != NULL) c->set(c, CTL_VALUE, &v);
}

static void set_float(int index, double value) {
  LWControl *c = g_controls[index];
  LWValue v = {LWT_FLOAT, 0, value, NULL, 0, NULL};
  if (c != NULL) c->set(c, CTL_VALUE, &v);
}

static void set_text(int index, char *text, int size) {
  LWControl *c = g_controls[index];
  LWValue v = {LWT_STRING, 0, 0.0, text, size, NULL};
  if (c != NULL) c->set(c, CTL_VALUE, &v);
}

// Unlike the setters above, this does not test c, so the caller must pass an existing control.
static void set_pointer(LWControl *c, int attribute, void *pointer) {
  LWValue v = {LWT_POINTER, 0, 0.0, NULL, 0, pointer};
  c->set(c, attribute, &v);
}

/* Reads the directory control into data_dir. The data-file search appends names to the
 * directory directly, so the directory must end with the separator: one of two trailing
 * separators is dropped, and one is added when the text has none. A text that cannot be held
 * whole in the field is not taken (a cut path would name another directory): the field is
 * left empty, and OK then asks for a directory. */
static void read_data_dir(ImportContext *ctx) {
  // Larger than the context field, so that an overlong path can be recognised by its length
  // instead of arriving already cut to fit.
  char text[4 * TEXT_FIELD_SIZE];
  text[0] = '\0';
  LWControl *c = g_controls[AREA_DATA_DIR];
  LWValue v = {LWT_STRING, 0, 0.0, text, (int)sizeof text, NULL};
  if (c != NULL) c->get(c, CTL_VALUE, &v);
  // strlen below needs a terminator inside the buffer, whatever the host wrote there.
  text[sizeof text - 1] = '\0';
  size_t n = strlen(text);
  // The n > 1 test keeps a lone separator, the root directory, as it is.
  if (n > 1 && text[n - 1] == PLATFORM_SEP && text[n - 2] == PLATFORM_SEP) text[--n] = '\0';
  // Empty text gets no separator: it must stay empty for the check after OK to notice it. The size
  // test leaves room for the separator and the terminator.
  if (n > 0 && text[n - 1] != PLATFORM_SEP && n + 1 < sizeof text) {
    text[n++] = PLATFORM_SEP;
    text[n] = '\0';
  }
  // n already counts the added separator, so the longest path kept is TEXT_FIELD_SIZE - 1
  // characters including it.
  if (n >= TEXT_FIELD_SIZE) text[0] = '\0';
  copy_text(ctx->data_dir, sizeof ctx->data_dir, text);
}

/* ---- Reading and writing the controls ------------------------------------------------------ */

static int32_t clamp_grid(int32_t v, int32_t max) {
  return v < GRID_MIN ? GRID_MIN : (v > max ? max : v);
}

// The grid controls hold what the option allows, and remember what was typed up to the
// adaptive limit: a grid typed before an error bound is set is then not cut to 512 for good.
// A control still showing the grid held keeps the typed value.
static int32_t follow_grid(const ImportContext *ctx, int32_t shown, int32_t held, int32_t *typed) {
  if (*typed == 0 || shown != held) *typed = clamp_grid(shown, GRID_MAX_ADAPTIVE);
  return clamp_grid(*typed, ctx->max_error > 0.0 ? GRID_MAX_ADAPTIVE : GRID_MAX);
}

static double not_negative(double v) {
  return v < 0.0 ? 0.0 : v;
}

static void apply_mode_states(ImportContext *ctx);
static void on_control_event(LWControl *control, void *user_data);
static void on_advanced_option(LWControl *control, void *user_data);

void read_controls(ImportContext *ctx, LWControl *changed) {
  /* --- Data type and coordinate mode --- */
  int32_t old_type = ctx->data_type;
  ctx->data_type = get_int(AREA_DATA_TYPE);
  if (changed != NULL && changed == g_controls[AREA_DATA_TYPE]) {
    if (ctx->data_type != old_type) redraw_canvas(ctx);
    apply_mode_states(ctx);
  }
  ctx->coordinate_mode = get_int(AREA_COORDINATE);
  if (changed != NULL && changed == g_controls[AREA_COORDINATE]) apply_mode_states(ctx);

  read_data_dir(ctx);

  /* --- Area --- */
  set_dms(&ctx->center_lon, get_int(AREA_LON_HEMISPHERE), get_int(AREA_LON_DEG),
          get_int(AREA_LON_MIN), get_int(AREA_LON_SEC));
  set_dms(&ctx->center_lat, get_int(AREA_LAT_HEMISPHERE), get_int(AREA_LAT_DEG),
          get_int(AREA_LAT_MIN), get_int(AREA_LAT_SEC));
  if (changed != NULL && changed == g_controls[AREA_LON_WIDTH_KM]) {
    set_lon_width_km(ctx, get_float(AREA_LON_WIDTH_KM));
  } else {
    set_dms(&ctx->lon_width, 0, get_int(AREA_LON_WIDTH_DEG), get_int(AREA_LON_WIDTH_MIN),
            get_int(AREA_LON_WIDTH_SEC));
  }
  if (changed != NULL && changed == g_controls[AREA_LAT_WIDTH_KM]) {
    set_lat_width_km(ctx, get_float(AREA_LAT_WIDTH_KM));
  } else {
    set_dms(&ctx->lat_width, 0, get_int(AREA_LAT_WIDTH_DEG), get_int(AREA_LAT_WIDTH_MIN),
            get_int(AREA_LAT_WIDTH_SEC));
  }
  normalize_area(ctx);

  /* --- Mesh resolution, scale, canvas mode --- */
  ctx->grid_cols = follow_grid(ctx, get_int(AREA_GRID_COLS), ctx->grid_cols, &ctx->typed_cols);
  ctx->grid_rows = follow_grid(ctx, get_int(AREA_GRID_ROWS), ctx->grid_rows, &ctx->typed_rows);
  ctx->scale_x = not_negative(get_float(AREA_SCALE_X));
  ctx->scale_y = not_negative(get_float(AREA_SCALE_Y));
  ctx->scale_z = not_negative(get_float(AREA_SCALE_Z));
  ctx->canvas_mode = get_int(AREA_CANVAS_MODE);

  write_controls(ctx);
}

void write_controls(ImportContext *ctx) {
  set_int(AREA_DATA_TYPE, ctx->data_type);
  set_int(AREA_COORDINATE, ctx->coordinate_mode);
  set_text(AREA_DATA_DIR, ctx->data_dir, (int)sizeof ctx->data_dir);
  set_int(AREA_LON_HEMISPHERE, ctx->center_lon.negative);
  set_int(AREA_LON_DEG, ctx->center_lon.deg);
  set_int(AREA_LON_MIN, ctx->center_lon.min);
  set_int(AREA_LON_SEC, ctx->center_lon.sec);
  set_int(AREA_LAT_HEMISPHERE, ctx->center_lat.negative);
  set_int(AREA_LAT_DEG, ctx->center_lat.deg);
  set_int(AREA_LAT_MIN, ctx->center_lat.min);
  set_int(AREA_LAT_SEC, ctx->center_lat.sec);
  // Only the digits of a width are shown, not its sign, so a negative width loses its sign when it
  // is next read from these fields.
  set_int(AREA_LON_WIDTH_DEG, ctx->lon_width.deg);
  set_int(AREA_LON_WIDTH_MIN, ctx->lon_width.min);
  set_int(AREA_LON_WIDTH_SEC, ctx->lon_width.sec);
  set_float(AREA_LON_WIDTH_KM, ctx->lon_width_km);
  set_int(AREA_LAT_WIDTH_DEG, ctx->lat_width.deg);
  set_int(AREA_LAT_WIDTH_MIN, ctx->lat_width.min);
  set_int(AREA_LAT_WIDTH_SEC, ctx->lat_width.sec);
  set_float(AREA_LAT_WIDTH_KM, ctx->lat_width_km);
  set_int(AREA_GRID_COLS, ctx->grid_cols);
  set_int(AREA_GRID_ROWS, ctx->grid_rows);
  set_float(AREA_SCALE_X, ctx->scale_x);
  set_float(AREA_SCALE_Y, ctx->scale_y);
  set_float(AREA_SCALE_Z, ctx->scale_z);
  set_int(AREA_CANVAS_MODE, ctx->canvas_mode);
}

static void draw_control(int index, int draw_mode) {
  LWControl *c = g_controls[index];
  if (c != NULL) c->draw(c, draw_mode);
}

/* Enables or ghosts the kilometre and scale fields for the data type and coordinate mode,
 * and applies the "GSI MEM" width limit. */
static void apply_mode_states(ImportContext *ctx) {
  if (ctx->data_type == DATA_TYPE_GSI_MEM) {
    draw_control(AREA_LON_WIDTH_KM, DR_RENDER);
    draw_control(AREA_LAT_WIDTH_KM, DR_RENDER);
    limit_gsi_widths(ctx);
    normalize_area(ctx);
    write_controls(ctx);
  } else if (ctx->data_type == DATA_TYPE_GTOPO30 || ctx->data_type == DATA_TYPE_RASTER) {
    // A raster's kilometres would only repeat the fixed factors, as they do for GTOPO30.
    draw_control(AREA_LON_WIDTH_KM, DR_GHOST);
    draw_control(AREA_LAT_WIDTH_KM, DR_GHOST);
  }
  // LOCAL keeps the horizontal scales: its ground metres may be stretched like the flat map's.
  if (ctx->coordinate_mode == COORDINATE_PROJECTION || ctx->coordinate_mode == COORDINATE_LOCAL) {
    draw_control(AREA_SCALE_X, DR_RENDER);
    draw_control(AREA_SCALE_Z, DR_RENDER);
  } else if (ctx->coordinate_mode == COORDINATE_GEOCENTRIC) {
    draw_control(AREA_SCALE_X, DR_GHOST);
    draw_control(AREA_SCALE_Z, DR_GHOST);
  }
}

/* ---- Item names ---------------------------------------------------------------------------- */

static const char *item_of(const char *const *items, int index) {
  for (int i = 0; items[i] != NULL; i++)
    if (i == index) return items[i];
  return "";
}

const char *data_type_name(int data_type) {
  return item_of(k_data_types, data_type);
}

const char *coordinate_mode_name(int coordinate_mode) {
  return item_of(k_coordinates, coordinate_mode);
}

/* ---- Building the panel --------------------------------------------------------------------- */

/* Adds the 27 controls; 0, or RESULT_NO_LOCAL when the host refused one of them. */
static int create_controls(ImportContext *ctx) {
  LWPanelFuncs *panels = ctx->panel_funcs;
  for (int i = 0; i < AREA_CONTROL_COUNT; i++) {
    const ControlSpec *s = &k_control_specs[i];
    LWControlDesc desc = {s->width, s->height, s->vertical, (const char **)s->items};
    g_controls[i] = panels->addControl(ctx->main_panel, s->control_class, &desc, s->label);
    // Entries after the refused one are still null; the caller destroys the panel, which clears
    // the others.
    if (g_controls[i] == NULL) return RESULT_NO_LOCAL;
  }
  apply_mode_states(ctx);
  // Needed for GTOPO30, where apply_mode_states writes no values.
  write_controls(ctx);
  return RESULT_OK;
}

// Runs only after create_controls has succeeded, because set_pointer needs every handle to exist.
static void attach_events(ImportContext *ctx) {
  for (int i = 0; i < AREA_CONTROL_COUNT; i++) {
    // Mouse input on the canvas arrives through the panel's own mouse callbacks, set in
    // open_area_panel.
    if (i == AREA_CANVAS) continue;
    LWControl *c = g_controls[i];
    set_pointer(c, CTL_USERDATA, ctx);
    LWCtlEventFunc handler = i == AREA_ADVANCED ? on_advanced_option : on_control_event;
    set_pointer(c, CTL_USEREVENT, (void *)handler);
  }
}

static void place_controls(ImportContext *ctx) {
  LWPanelFuncs *panels = ctx->panel_funcs;
  int width = AREA_PANEL_WIDTH;
  int height = AREA_PANEL_HEIGHT;
  panels->set(ctx->main_panel, PAN_W, &width);
  panels->set(ctx->main_panel, PAN_H, &height);
  for (int i = 0; i < AREA_CONTROL_COUNT; i++) {
    LWControl *c = g_controls[i];
    LWValue x = {LWT_INTEGER, k_control_specs[i].x, 0.0, NULL, 0, NULL};
    LWValue y = {LWT_INTEGER, k_control_specs[i].y, 0.0, NULL, 0, NULL};
    c->set(c, CTL_X, &x);
    c->set(c, CTL_Y, &y);
  }
}

/* ---- Callbacks ------------------------------------------------------------------------------ */

void draw_panel(LWPanelID panel, void *user_data, int draw_mode) {
  (void)draw_mode;
  ImportContext *ctx = user_data;
  LWDrawFuncs *draw = ctx->panel_funcs->drawFuncs;
  for (size_t i = 0; i < sizeof k_row_texts / sizeof k_row_texts[0]; i++) {
    const RowText *t = &k_row_texts[i];
    int x = t->x;
    // A text 70 pixels wide starts at 120 - 70 = 50 and so ends at the left edge of the controls.
    if (x == RIGHT_ALIGNED) x = ROW_TEXT_RIGHT_EDGE - draw->textWidth(panel, t->text);
    draw->drawText(panel, t->text, LWP_TEXT, x, t->y);
  }
  for (size_t i = 0; i < sizeof k_separator_y / sizeof k_separator_y[0]; i++) {
    // The boxes overlap by one pixel row: light covers 162 and 163, then dark covers 163 and 164.
    // Drawn the other way round, light would hide the first dark row.
    draw->drawBox(panel, LWP_HILIGHT, 10, k_separator_y[i], 520, 2);
    draw->drawBox(panel, LWP_SHADOW, 10, k_separator_y[i] + 1, 520, 2);
  }
  // The map is part of the custom drawing, so it has to be painted again whenever the host redraws
  // the panel.
  redraw_canvas(ctx);
}

static void on_control_event(LWControl *control, void *user_data) {
  // Passing the control on lets read_controls tell a typed kilometre value from a typed degree
  // value.
  read_controls(user_data, control);
}

static void on_advanced_option(LWControl *control, void *user_data) {
  (void)control;
  ImportContext *ctx = user_data;
  const double bound = ctx->max_error;
  open_option_panel(ctx);
  // The grid controls' range follows the error bound.
  if ((bound > 0.0) != (ctx->max_error > 0.0)) read_controls(ctx, NULL);
}

/* ---- The panel's life ------------------------------------------------------------------------ */

static void destroy_panel(ImportContext *ctx) {
  // Also serves a half-built panel, hence the null tests. Resetting the pointers makes
  // redraw_canvas return early and area_control give null from here on.
  if (ctx->canvas_raster != NULL) ctx->raster_funcs->destroy(ctx->canvas_raster);
  ctx->canvas_raster = NULL;
  if (ctx->main_panel != NULL) ctx->panel_funcs->destroy(ctx->main_panel);
  ctx->main_panel = NULL;
  memset(g_controls, 0, sizeof g_controls);
}

int open_area_panel(ImportContext *ctx) {
  LWPanelFuncs *panels = ctx->panel_funcs;
  ctx->canvas_raster = NULL;
  ctx->main_panel = panels->create("Orogena", panels);
  if (ctx->main_panel == NULL) return RESULT_NO_LOCAL;

  /* --- Build --- */
  // A host that refuses a control or the raster cannot show the panel at all.
  if (create_controls(ctx) != RESULT_OK) {
    destroy_panel(ctx);
    return RESULT_NO_LOCAL;
  }
  attach_events(ctx);
  place_controls(ctx);
  panels->set(ctx->main_panel, PAN_USERDRAW, (void *)draw_panel);
  panels->set(ctx->main_panel, PAN_MOUSEBUTTON, (void *)on_mouse_button);
  panels->set(ctx->main_panel, PAN_MOUSEMOVE, (void *)on_mouse_move);
  panels->set(ctx->main_panel, PAN_USERDATA, ctx);
  ctx->canvas_raster = ctx->raster_funcs->create(CANVAS_SIZE, CANVAS_SIZE, 0);
  if (ctx->canvas_raster == NULL) {
    destroy_panel(ctx);
    return RESULT_NO_LOCAL;
  }

  /* --- Show --- */
  int ok = panels->open(ctx->main_panel, PANF_BLOCKING | PANF_CANCEL | PANF_MOUSETRAP);
  if (!ok) {
    destroy_panel(ctx);
    return RESULT_REPORTED;
  }
  read_controls(ctx, NULL);
  destroy_panel(ctx);

  /* --- Checks and caps --- */
  if (ctx->data_dir[0] == '\0') {
    show_error(ctx, "Not Set Data Directory", NULL);
    return RESULT_REPORTED;
  }
  if (area_too_narrow(ctx)) {
    show_error(ctx, "no data", NULL);
    return RESULT_REPORTED;
  }
  if (ctx->data_type != DATA_TYPE_GSI_MEM && ctx->data_type != DATA_TYPE_GTOPO30 &&
      ctx->data_type != DATA_TYPE_RASTER) {
    show_error(ctx, "ERROR", "???????????");
    return RESULT_REPORTED;
  }
  apply_confirmation_caps(ctx);
  return RESULT_OK;
}
