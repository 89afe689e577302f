#include <stdio.h>

#include "orogena/core/module_state.h"
#include "orogena/host/orogena_facts.h"
#include "platform/paths.h"

/* ---- Defaults of a first activation ---------------------------------------------------- */

void set_context_defaults(ImportContext *ctx) {
  set_dms(&ctx->center_lon, 0, 140, 52, 16);
  set_dms(&ctx->center_lat, 0, 38, 13, 15);
  set_dms(&ctx->lon_width, 0, 1, 0, 0);
  set_dms(&ctx->lat_width, 0, 1, 0, 0);
  ctx->grid_cols = 50;
  ctx->grid_rows = 50;
  ctx->scale_x = 1.0;
  ctx->scale_y = 1.0;
  ctx->scale_z = 1.0;
  ctx->data_type = DATA_TYPE_GSI_MEM;
  ctx->data_dir[0] = '\0';
  ctx->canvas_mode = CANVAS_SELECT;
  for (int t = 0; t < PREVIEW_SLOTS; t++) {
    PreviewSlot *slot = &ctx->preview[t];
    slot->rows = NULL;
    slot->loaded = 0;
    slot->zoom = 0;
    slot->view_x = 0;
    slot->view_y = 0;
    slot->band_visible = 0;
    slot->band_x0 = slot->band_y0 = slot->band_x1 = slot->band_y1 = 0;
    slot->ref_sound = slot->ref_problem = slot->ref_told = 0;
  }
  ctx->preview[DATA_TYPE_GTOPO30].view_x = 128;  // at zoom 0 the canvas starts at 0 E
  ctx->make_vertex_colors = 0;
  copy_text(ctx->color_map_name, sizeof ctx->color_map_name, "mountain color");
  ctx->make_sea_polygon = 1;
  ctx->sea_level = 0.0;
  ctx->max_error = 0.0;
  ctx->triangulate = 1;
  ctx->named_surfaces = 1;
  copy_text(ctx->land_surface, sizeof ctx->land_surface, "land");
  copy_text(ctx->sea_surface, sizeof ctx->sea_surface, "sea");
  // Entries 0, 51, ..., 255 of the map palette.
  static const int ramp[6][3] = {{0, 0, 255},   {140, 205, 38}, {217, 154, 13},
                                 {243, 115, 6}, {218, 90, 19},  {192, 64, 31}};
  for (int k = 0; k < 6; k++)
    for (int i = 0; i < 3; i++) ctx->ramp_colors[k][i] = ramp[k][i] / 255.0;
  ctx->make_texture = 0;
  ctx->texture_size = 1024;
  const char *images = ctx->dir_info("Images");
  char path[TEXT_FIELD_SIZE];
  int n = snprintf(path, sizeof path, "%s" PLATFORM_SEP_STR "%s", images ? images : "",
                   OROGENA_TEXTURE_DEFAULT_NAME);
  // A path that does not fit is dropped rather than cut: a cut path would name another file.
  if (n < 0 || (size_t)n >= sizeof path) path[0] = '\0';
  copy_text(ctx->texture_path, sizeof ctx->texture_path, path);
  copy_text(ctx->uv_map_name, sizeof ctx->uv_map_name, "elevation uv");
  ctx->coordinate_mode = COORDINATE_PROJECTION;
}

/* ---- Binding --------------------------------------------------------------------------- */

int bind_host_services(ImportContext *ctx) {
  LWGlobalFunc *global = ctx->global_fn;
  // In this order; the first one missing ends the binding, the rest are not asked for.
  if ((ctx->message_funcs = global(LWMESSAGEFUNCS_GLOBAL, 0)) == NULL) return RESULT_NO_GLOBAL;
  // From here on a missing service can be reported, because message_funcs is already set; had that
  // one been missing, show_error would stay silent.
  if ((ctx->panel_funcs = global(LWPANELFUNCS_GLOBAL, 0)) == NULL) return RESULT_NO_GLOBAL;
  if ((ctx->monitor_funcs = global(LWDYNAMONFUNCS_GLOBAL, 0)) == NULL) return RESULT_NO_GLOBAL;
  if ((ctx->dir_info = (LWDirInfoFunc *)global(LWDIRINFOFUNC_GLOBAL, 0)) == NULL)
    return RESULT_NO_GLOBAL;
  if ((ctx->raster_funcs = global(LWRASTERFUNCS_GLOBAL, 0)) == NULL) return RESULT_NO_GLOBAL;

  // release_run_buffers runs even when the run ends before alloc_grids, and null tables leave it
  // no grid to free. No memory is lost here, since the previous run's release already freed its
  // tables.
  ctx->grid_sum = NULL;
  ctx->grid_count = NULL;
  ctx->tex_sum = NULL;
  ctx->tex_count = NULL;

  if (!g_module.defaults_set) {
    set_context_defaults(ctx);
    g_module.defaults_set = 1;
  }
  // Worked out anew each run from the kept widths: 0.5 degrees both ways gives 40 km by 60 km.
  ctx->lon_width_km = ctx->lon_width.degrees * KM_PER_LON_DEGREE;
  ctx->lat_width_km = ctx->lat_width.degrees * KM_PER_LAT_DEGREE;
  g_module.cancel_panel = NULL;
  return RESULT_OK;
}
