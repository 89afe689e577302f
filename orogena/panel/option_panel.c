#include "orogena/panel/option_panel.h"

#include <string.h>

#include "orogena/panel/map_canvas.h"

// The form's handlers, named in its hint table.
static int on_option_change(LWXPanelID panel, unsigned int cid, unsigned int vid, int event);
static void on_default_color(LWXPanelID panel, int cid);

/* ---- The form's tables -------------------------------------------------------------------- */

// The controls and their values, built from the facts every host shares (orogena_facts.h).
#define CONTROL_ROW(id, label, name, control_class, data_type) {id, label, control_class},
#define DATA_ROW(id, label, name, control_class, data_type) {id, name, data_type},
#define ENABLED_LIST(on, ...) static const unsigned int k_enabled_by_##on[] = {__VA_ARGS__};

static const LWXPanelControl k_controls[] = {
    OROGENA_OPTION_VALUES(CONTROL_ROW){OPT_DEFAULT_COLOR, "Default Color", "vButton"},
    {0, NULL, NULL},
};

static const LWXPanelDataDesc k_data[] = {
    OROGENA_OPTION_VALUES(DATA_ROW){0, NULL, NULL},
};

static const unsigned int k_polygon_group[] = {OPT_TRIANGULATE,  OPT_SEA_POLYGON,
                                               OPT_SEA_LEVEL,    OPT_NAMED_SURFACE,
                                               OPT_LAND_SURFACE, OPT_SEA_SURFACE};
static const unsigned int k_color_group[] = {
    OPT_VERTEX_COLOR, OPT_COLOR_MAP_NAME, OPT_TEXTURE,      OPT_TEXTURE_FILE, OPT_TEXTURE_SIZE,
    OPT_UV_MAP_NAME,  OPT_COLOR_HIGH,     0x800C,           0x800B,           0x800A,
    OPT_COLOR_LOW,    OPT_COLOR_SEA,      OPT_DEFAULT_COLOR};
// Beside the polygon and colour groups: the error bound of the adaptive triangulation.
static const unsigned int k_adaptive_group[] = {OPT_MAX_ERROR};
OROGENA_OPTION_SWITCHES(ENABLED_LIST)

#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))
#define ENABLE_HINT(on, ...) \
  {XPH_ENABLE_IF_ON, on, NULL, k_enabled_by_##on, COUNT(k_enabled_by_##on), NULL, NULL},

static const LWXPanelHint k_hints[] = {
    {XPH_GROUP, OPT_GROUP_POLYGON, "Polygon option", k_polygon_group, COUNT(k_polygon_group), NULL,
     NULL},
    {XPH_GROUP, OPT_GROUP_COLOR, "Color option", k_color_group, COUNT(k_color_group), NULL, NULL},
    {XPH_GROUP, OPT_GROUP_ADAPTIVE, "Adaptive mesh", k_adaptive_group, COUNT(k_adaptive_group),
     NULL, NULL},
    {XPH_TITLE, 0, "Orogena Option", NULL, 0, NULL, NULL},
    {XPH_BUTTON_CLICK, OPT_DEFAULT_COLOR, NULL, NULL, 0, NULL, on_default_color},
    {XPH_CHANGE_NOTIFY, 0, NULL, NULL, 0, on_option_change, NULL},
    OROGENA_OPTION_SWITCHES(ENABLE_HINT){XPH_END, 0, NULL, NULL, 0, NULL, NULL},
};

/* ---- Module-level state while the form exists ---------------------------------------------- */

static ImportContext *g_context;
static LWXPanelFuncs *g_xpanel;
// Null whenever no form is up; set by create and cleared after destroy.
static LWXPanelID g_panel;

/* ---- Values -------------------------------------------------------------------------------- */

/* The default ramp colour k (0..5), components in 0..1: palette entry 51 x k. */
static void default_ramp_color(int k, double rgb[3]) {
  // With k up to 5 the index reaches 51 x 5 = 255, the last entry, and still fits the byte. For k
  // = 3 it is entry 153; a component of 51 there becomes 0.2.
  const uint8_t *entry = canvas_palette((uint8_t)(51 * k));
  for (int i = 0; i < 3; i++) rgb[i] = entry[i] / 255.0;
}

static void form_set_int(unsigned int vid, int32_t value) {
  // The service is given the address of an int, and this local ends with the call, so the value
  // must be taken before formSet returns.
  int v = value;
  g_xpanel->formSet(g_panel, vid, &v);
}

static void form_set_float(unsigned int vid, double value) {
  g_xpanel->formSet(g_panel, vid, &value);
}

// Text goes in as the character pointer itself, not as the address of a pointer.
static void form_set_text(unsigned int vid, const char *text) {
  g_xpanel->formSet(g_panel, vid, text);
}

static void form_set_color(unsigned int vid, const double rgb[3]) {
  double v[3] = {rgb[0], rgb[1], rgb[2]};
  g_xpanel->formSet(g_panel, vid, v);
}

// When the form gives no value, the target keeps what it held; the other getters do the same, and
// on_option_change relies on it.
static void form_get_int(unsigned int vid, int32_t *out) {
  const int *v = g_xpanel->formGet(g_panel, vid);
  if (v != NULL) *out = *v;
}

static void form_get_float(unsigned int vid, double *out) {
  const double *v = g_xpanel->formGet(g_panel, vid);
  if (v != NULL) *out = *v;
}

// A name longer than the field is cut at the last whole character that fits.
static void form_get_name(unsigned int vid, char *out) {
  const char *v = g_xpanel->formGet(g_panel, vid);
  if (v == NULL) return;
  // A result of 0 means the whole text fitted. Otherwise the first n bytes were kept, and v[n] is
  // the first byte left out.
  if (copy_text(out, TEXT_FIELD_SIZE, v) == 0) return;
  size_t n = TEXT_FIELD_SIZE - 1;
  // In UTF-8 a byte of the form 10xxxxxx continues a character. If E2 82 of the character E2 82 AC
  // was kept, v[n] is AC: the loop steps back over 82, the next line drops E2, and the name ends
  // two bytes earlier.
  if (((unsigned char)v[n] & 0xC0) != 0x80) return;  // the cut fell between two characters
  while (n > 0 && ((unsigned char)out[n - 1] & 0xC0) == 0x80) n--;
  if (n > 0) n--;  // the lead byte of the character that was cut
  out[n] = '\0';
}

// A path longer than the field is not taken: a cut path would name another file, and keeping
// the previous one would write where the user no longer asked. The field is left empty, which
// the run refuses before any work.
static void form_get_path(unsigned int vid, char *out) {
  const char *v = g_xpanel->formGet(g_panel, vid);
  if (v == NULL) return;
  // The longest path taken is TEXT_FIELD_SIZE - 1 bytes, which leaves room for the terminator.
  if (strnlen(v, TEXT_FIELD_SIZE) >= TEXT_FIELD_SIZE) {
    out[0] = '\0';
    return;
  }
  copy_text(out, TEXT_FIELD_SIZE, v);
}

static void form_get_color(unsigned int vid, double rgb[3]) {
  const double *v = g_xpanel->formGet(g_panel, vid);
  if (v == NULL) return;
  for (int i = 0; i < 3; i++) rgb[i] = v[i];
}

static void write_option_panel(ImportContext *ctx) {
  form_set_int(OPT_VERTEX_COLOR, ctx->make_vertex_colors);
  form_set_text(OPT_COLOR_MAP_NAME, ctx->color_map_name);
  form_set_int(OPT_SEA_POLYGON, ctx->make_sea_polygon);
  form_set_float(OPT_SEA_LEVEL, ctx->sea_level);
  form_set_int(OPT_TRIANGULATE, ctx->triangulate);
  form_set_int(OPT_NAMED_SURFACE, ctx->named_surfaces);
  form_set_text(OPT_LAND_SURFACE, ctx->land_surface);
  form_set_text(OPT_SEA_SURFACE, ctx->sea_surface);
  form_set_float(OPT_MAX_ERROR, ctx->max_error);
  form_set_int(OPT_TEXTURE, ctx->make_texture);
  form_set_int(OPT_TEXTURE_SIZE, ctx->texture_size);
  form_set_text(OPT_TEXTURE_FILE, ctx->texture_path);
  form_set_text(OPT_UV_MAP_NAME, ctx->uv_map_name);
  for (int k = 0; k < 6; k++) form_set_color(OPT_COLOR_SEA + k, ctx->ramp_colors[k]);
}

/* Copies the open form's values into the context. */
static void read_option_panel(void) {
  ImportContext *ctx = g_context;
  if (ctx == NULL || g_panel == NULL) return;
  form_get_int(OPT_VERTEX_COLOR, &ctx->make_vertex_colors);
  form_get_name(OPT_COLOR_MAP_NAME, ctx->color_map_name);
  form_get_int(OPT_SEA_POLYGON, &ctx->make_sea_polygon);
  form_get_float(OPT_SEA_LEVEL, &ctx->sea_level);
  form_get_int(OPT_TRIANGULATE, &ctx->triangulate);
  form_get_int(OPT_NAMED_SURFACE, &ctx->named_surfaces);
  form_get_name(OPT_LAND_SURFACE, ctx->land_surface);
  form_get_name(OPT_SEA_SURFACE, ctx->sea_surface);
  form_get_float(OPT_MAX_ERROR, &ctx->max_error);
  // Not a number, or no bound at all, is the regular mesh.
  if (!(ctx->max_error > 0.0)) ctx->max_error = 0.0;
  form_get_int(OPT_TEXTURE, &ctx->make_texture);
  form_get_int(OPT_TEXTURE_SIZE, &ctx->texture_size);
  form_get_path(OPT_TEXTURE_FILE, ctx->texture_path);
  form_get_name(OPT_UV_MAP_NAME, ctx->uv_map_name);
  for (int k = 0; k < 6; k++) form_get_color(OPT_COLOR_SEA + k, ctx->ramp_colors[k]);
}

/* ---- Callbacks ----------------------------------------------------------------------------- */

/* Host callbacks of the open form. */
static int on_option_change(LWXPanelID panel, unsigned int cid, unsigned int vid, int event) {
  (void)panel;
  (void)cid;
  (void)vid;
  (void)event;
  if (g_context == NULL || g_panel == NULL) return 0;
  // Starting from the stored size means that a form without a value leaves it in force, subject to
  // the same limits.
  int32_t size = g_context->texture_size;
  form_get_int(OPT_TEXTURE_SIZE, &size);
  // An entry of 5000 becomes 1024 and one of 5 becomes 16. The result is written back below so
  // that the form shows the size in use. This runs whichever value changed, as the identifiers are
  // ignored.
  if (size > TEXTURE_SIZE_MAX) size = TEXTURE_SIZE_MAX;
  if (size < TEXTURE_SIZE_MIN) size = TEXTURE_SIZE_MIN;
  g_context->texture_size = size;
  form_set_int(OPT_TEXTURE_SIZE, size);
  return 0;
}

// Changes the form only; the context's ramp gets these colours when the form is accepted, so
// Cancel still drops them.
static void on_default_color(LWXPanelID panel, int cid) {
  (void)panel;
  (void)cid;
  if (g_panel == NULL) return;
  for (int k = 0; k < 6; k++) {
    double rgb[3];
    default_ramp_color(k, rgb);
    form_set_color(OPT_COLOR_SEA + k, rgb);
  }
}

/* ---- The form's life ----------------------------------------------------------------------- */

int open_option_panel(ImportContext *ctx) {
  // Set before the handlers are attached, because on_option_change reaches the context through
  // this pointer.
  g_context = ctx;
  g_xpanel = ctx->global_fn(LWXPANELFUNCS_GLOBAL, 0);
  if (g_xpanel == NULL) return RESULT_NO_GLOBAL;
  g_panel = g_xpanel->create(LWXP_FORM, k_controls);
  if (g_panel == NULL) return RESULT_NO_LOCAL;

  // The description comes first because it declares the value identifiers that the hints and
  // write_option_panel refer to.
  g_xpanel->describe(g_panel, k_data, NULL, NULL);
  g_xpanel->hint(g_panel, 0, k_hints);
  write_option_panel(ctx);
  // post returns once the user has closed the form, non-zero for OK. The values are read at once,
  // while the panel still holds them.
  if (g_xpanel->post(g_panel)) read_option_panel();

  g_xpanel->destroy(g_panel);
  // The handle is dead after destroy; clearing it makes a late handler call return without using
  // it.
  g_panel = NULL;
  return RESULT_OK;
}
