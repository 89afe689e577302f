#include "orogena/panel/map_canvas.h"

#include <stdio.h>

#include "orogena/panel/area_geometry.h"
#include "orogena/panel/main_panel.h"
#include "orogena/panel/preview_loader.h"

/* ---- Palette ------------------------------------------------------------------------------- */

typedef struct Palette {
  uint8_t rgb[256][3];
} Palette;

// Made on first use; the module runs on the one thread that activated it.
static Palette g_palette;
static int g_palette_made;

// Blue sea, bright green lowland, orange, then darker red-brown at the top.
static const Palette *palette(void) {
  if (g_palette_made) return &g_palette;
  Palette *p = &g_palette;
  p->rgb[0][0] = 0;
  p->rgb[0][1] = 0;
  p->rgb[0][2] = 255;
  for (int v = 1; v <= 128; v++) {
    int red = 64 + 3 * v / 2;
    p->rgb[v][0] = (uint8_t)(red > 255 ? 255 : red);
    p->rgb[v][1] = (uint8_t)(256 - v);
    p->rgb[v][2] = (uint8_t)(64 - (v + 1) / 2);
  }
  for (int v = 129; v <= 255; v++) {
    p->rgb[v][0] = (uint8_t)(255 - (v - 129) / 2);
    p->rgb[v][1] = (uint8_t)(127 - (v - 129) / 2);
    p->rgb[v][2] = (uint8_t)((v - 128) / 4);
  }
  g_palette_made = 1;
  return p;
}

const uint8_t *canvas_palette(uint8_t value) {
  return palette()->rgb[value];
}

/* ---- Drawing ------------------------------------------------------------------------------- */

// Last pointer position of a Move drag, panel coordinates.
static int drag_x, drag_y;

// Holds the slot's zoom to 0..7 and gives its factor.
static double limit_zoom(PreviewSlot *slot) {
  if (slot->zoom < 0) slot->zoom = 0;
  if (slot->zoom > CANVAS_MAX_ZOOM) slot->zoom = CANVAS_MAX_ZOOM;
  return zoom_factor(slot->zoom);
}

static void blit_canvas(ImportContext *ctx) {
  ctx->raster_funcs->blitPanel(ctx->canvas_raster, 0, 0, ctx->main_panel, CANVAS_PANEL_X,
                               CANVAS_PANEL_Y, CANVAS_SIZE, CANVAS_SIZE);
}

// Every canvas pixel from the preview bytes; columns come from `col_of`, already in 0..4095.
// Line by line, so that a preview read from its file needs one row at a time; neighbouring
// lines that show the same row (zoomed in) take it once.
static void paint_pixels(ImportContext *ctx, PreviewSlot *slot, const int32_t *col_of, double f) {
  LWRasterFuncs *raster = ctx->raster_funcs;
  LWRasterID id = ctx->canvas_raster;
  const Palette *colours = palette();
  int32_t last_row = -1;
  const uint8_t *row = NULL;
  for (int j = 0; j < CANVAS_SIZE; j++) {
    const int32_t r = (int32_t)((slot->view_y + j) * f);
    if (r != last_row) {
      row = preview_row(slot, r);
      last_row = r;
    }
    for (int i = 0; i < CANVAS_SIZE; i++) {
      const uint8_t *rgb = colours->rgb[row[col_of[i]]];
      raster->drawRGBPixel(id, rgb[0], rgb[1], rgb[2], i, j);
    }
  }
}

static void draw_band(ImportContext *ctx, const PreviewSlot *slot) {
  if (slot->band_visible != 1) return;
  LWRasterFuncs *raster = ctx->raster_funcs;
  LWRasterID id = ctx->canvas_raster;
  const int x0 = slot->band_x0, y0 = slot->band_y0, x1 = slot->band_x1, y1 = slot->band_y1;
  raster->drawLine(id, LWP_TEXT, x0, y0, x1, y0);
  raster->drawLine(id, LWP_TEXT, x0, y1, x1, y1);
  raster->drawLine(id, LWP_TEXT, x0, y0, x0, y1);
  raster->drawLine(id, LWP_TEXT, x1, y0, x1, y1);
}

static void clear_canvas(ImportContext *ctx) {
  ctx->raster_funcs->eraseBox(ctx->canvas_raster, 0, 0, CANVAS_SIZE, CANVAS_SIZE);
  blit_canvas(ctx);
}

static void draw_world_canvas(ImportContext *ctx) {
  PreviewSlot *slot = &ctx->preview[ctx->data_type];
  const double f = limit_zoom(slot);
  const int32_t e = (int32_t)(PREVIEW_SIDE / f - CANVAS_SIZE);
  const int32_t image_width = e + CANVAS_SIZE;  // canvas pixels once round the globe

  /* --- Scroll: wrap east-west, clamp north-south --- */
  if (slot->view_x < 0) {
    slot->view_x += image_width;
  } else if (slot->view_x >= e) {
    slot->view_x -= image_width;
  }
  // One step is all a drag needs; a scroll still more than a turn away (a pointer that jumped
  // far outside the canvas) is brought back whole so that it can never run away.
  if (slot->view_x < -image_width || slot->view_x >= 2 * image_width) {
    slot->view_x %= image_width;
  }
  if (slot->view_y < 0) slot->view_y = 0;
  if (slot->view_y >= e) slot->view_y = e;

  int32_t col_of[CANVAS_SIZE];
  for (int i = 0; i < CANVAS_SIZE; i++) {
    int32_t c = (int32_t)((slot->view_x + i) * f) % PREVIEW_SIDE;
    col_of[i] = c < 0 ? c + PREVIEW_SIDE : c;
  }
  paint_pixels(ctx, slot, col_of, f);

  /* --- Keep the band on the globe: rows 1024 (90 N) to 3072 (90 S) --- */
  const int32_t y_max = (int32_t)((3072 - slot->view_y * f) / f);
  const int32_t y_min = (int32_t)((1024 - slot->view_y * f) / f);
  int32_t *band_y[2] = {&slot->band_y0, &slot->band_y1};
  for (int k = 0; k < 2; k++) {
    if (*band_y[k] > y_max) *band_y[k] = y_max;
    if (*band_y[k] < y_min) *band_y[k] = y_min;
  }
  draw_band(ctx, slot);
  blit_canvas(ctx);
}

// The GSI map and the GDAL raster map: clamped at their edges.
static void draw_japan_canvas(ImportContext *ctx) {
  PreviewSlot *slot = &ctx->preview[ctx->data_type];
  const double f = limit_zoom(slot);
  const int32_t e = (int32_t)(PREVIEW_SIDE / f - CANVAS_SIZE);
  if (slot->view_x < 0) slot->view_x = 0;
  if (slot->view_y < 0) slot->view_y = 0;
  if (slot->view_x >= e) slot->view_x = e;
  if (slot->view_y >= e) slot->view_y = e;

  int32_t col_of[CANVAS_SIZE];
  for (int i = 0; i < CANVAS_SIZE; i++) col_of[i] = (int32_t)((slot->view_x + i) * f);
  paint_pixels(ctx, slot, col_of, f);
  draw_band(ctx, slot);
  blit_canvas(ctx);
}

// Once a run, when the raster map is chosen: why its image is there but not shown.
static void tell_ref_problem(ImportContext *ctx, PreviewSlot *slot) {
  if (slot->ref_problem == 0 || slot->ref_told) return;
  slot->ref_told = 1;
  char line[160];
  int n;
  if (slot->ref_problem == PREVIEW_REF_MISSING) {
    n = snprintf(line, sizeof line, "its geo-reference " PREVIEW_REF_NAME_GDAL " is missing.");
  } else {
    n = snprintf(line, sizeof line, "its geo-reference " PREVIEW_REF_NAME_GDAL " is refused: %s.",
                 preview_raster_ref_problem(slot->ref_problem));
  }
  if (n < 0 || (size_t)n >= sizeof line) line[0] = '\0';
  show_error(ctx, "The map " PREVIEW_NAME_GDAL " is not shown:", line);
}

void redraw_canvas(ImportContext *ctx) {
  if (ctx->canvas_raster == NULL || ctx->main_panel == NULL) return;
  if (ctx->data_type != DATA_TYPE_GSI_MEM && ctx->data_type != DATA_TYPE_GTOPO30 &&
      ctx->data_type != DATA_TYPE_RASTER) {
    clear_canvas(ctx);
    return;
  }
  PreviewSlot *slot = &ctx->preview[ctx->data_type];
  if (slot->loaded == 0 || slot->rows == NULL) {
    clear_canvas(ctx);
    if (ctx->data_type == DATA_TYPE_RASTER) tell_ref_problem(ctx, slot);
  } else if (ctx->data_type != DATA_TYPE_GTOPO30) {
    // Only the globe wraps; the GSI and raster maps end at their edges.
    draw_japan_canvas(ctx);
  } else {
    draw_world_canvas(ctx);
  }
}

/* ---- Mouse --------------------------------------------------------------------------------- */

static int on_canvas(int x, int y) {
  return x >= CANVAS_PANEL_X && x <= CANVAS_PANEL_X + CANVAS_SIZE && y >= CANVAS_PANEL_Y &&
         y <= CANVAS_PANEL_Y + CANVAS_SIZE;
}

static int left_button_only(int qualifiers) {
  return (qualifiers & MOUSE_LEFT) != 0 && (qualifiers & MOUSE_OTHER) == 0;
}

// The current slot when it can take mouse input, else null.
static PreviewSlot *mouse_slot(ImportContext *ctx) {
  if (ctx->data_type != DATA_TYPE_GSI_MEM && ctx->data_type != DATA_TYPE_GTOPO30 &&
      ctx->data_type != DATA_TYPE_RASTER)
    return NULL;
  PreviewSlot *slot = &ctx->preview[ctx->data_type];
  return slot->loaded ? slot : NULL;
}

// Alt-drag scrolls in Select mode while no band is shown.
static int effective_mode(const ImportContext *ctx, const PreviewSlot *slot, int qualifiers) {
  if (ctx->canvas_mode == CANVAS_SELECT && (qualifiers & IQ_ALT) != 0 && slot->band_visible == 0)
    return CANVAS_MOVE;
  return ctx->canvas_mode;
}

void on_mouse_button(LWPanelID panel, void *user_data, int qualifiers, int x, int y) {
  (void)panel;
  ImportContext *ctx = user_data;
  if (!left_button_only(qualifiers)) return;
  PreviewSlot *slot = mouse_slot(ctx);
  if (slot == NULL || !on_canvas(x, y)) return;
  const int cx = x - CANVAS_PANEL_X, cy = y - CANVAS_PANEL_Y;
  const int press = (qualifiers & MOUSE_DOWN) != 0;

  switch (effective_mode(ctx, slot, qualifiers)) {
    case CANVAS_MOVE:
      if (press) {
        drag_x = x;
        drag_y = y;
        redraw_canvas(ctx);
      }
      break;
    case CANVAS_ZOOM:
      if (!press) break;
      // Both directions put the clicked point in the middle of the canvas.
      if ((qualifiers & (IQ_CTRL | IQ_ALT)) != 0) {
        if (slot->zoom > 0) {
          slot->zoom--;
          slot->view_x = slot->view_x / 2 + cx / 2 - CANVAS_SIZE / 2;
          slot->view_y = slot->view_y / 2 + cy / 2 - CANVAS_SIZE / 2;
        }
      } else if (slot->zoom < CANVAS_MAX_ZOOM) {
        slot->zoom++;
        slot->view_x = 2 * slot->view_x + 2 * cx - CANVAS_SIZE / 2;
        slot->view_y = 2 * slot->view_y + 2 * cy - CANVAS_SIZE / 2;
      }
      redraw_canvas(ctx);
      break;
    case CANVAS_SELECT:
      if (press) {
        slot->band_x0 = cx;
        slot->band_y0 = cy;
      } else {
        slot->band_x1 = cx;
        slot->band_y1 = cy;
        area_from_band(ctx);
        write_controls(ctx);
        read_controls(ctx, NULL);  // normalises the new area and shows it
        slot->band_visible = 0;
      }
      redraw_canvas(ctx);
      break;
    default:
      redraw_canvas(ctx);
      break;
  }
}

void on_mouse_move(LWPanelID panel, void *user_data, int qualifiers, int x, int y) {
  (void)panel;
  ImportContext *ctx = user_data;
  if (!left_button_only(qualifiers)) return;
  PreviewSlot *slot = mouse_slot(ctx);
  if (slot == NULL) return;
  const int mode = effective_mode(ctx, slot, qualifiers);
  // A Move drag goes on outside the canvas.
  if (mode != CANVAS_MOVE && !on_canvas(x, y)) return;

  if (mode == CANVAS_SELECT) {
    slot->band_visible = 1;
    slot->band_x1 = x - CANVAS_PANEL_X;
    slot->band_y1 = y - CANVAS_PANEL_Y;
  } else if (mode == CANVAS_MOVE) {
    slot->view_x += drag_x - x;
    slot->view_y += drag_y - y;
    drag_x = x;
    drag_y = y;
  }
  redraw_canvas(ctx);
}
