#include <stdlib.h>

#include "orogena/core/module_state.h"
#include "orogena/core/run_report.h"
#include "orogena/mesh/mesh_build.h"

ModuleState g_module = {NULL, 0, 0, NULL};

void reset_module_state(void) {
  free(g_module.context);
  g_module.context = NULL;
  g_module.context_allocated = 0;
  g_module.defaults_set = 0;
  g_module.cancel_panel = NULL;
}

/* ---- What the host sees ------------------------------------------------------------------ */

// The host goes on only when startup gives a word that is not null, and hands that word back
// to every activation and to shutdown. The module keeps its state itself (g_module), so the
// word carries nothing: any fixed value other than null does.
#define MODULE_STARTED_WORD ((void *)4)

void *module_startup(void) {
  return MODULE_STARTED_WORD;
}

void module_shutdown(void *server_data) {
  (void)server_data;
}

static LWServerRecord g_servers[] = {
    {LW_CLASS_COMMAND_SEQUENCE, "Orogena", import_activate, NULL},
    {NULL, NULL, NULL, NULL},
};

__attribute__((visibility("default"))) extern LWModuleDescriptor _mod_descrip;
LWModuleDescriptor _mod_descrip = {
    LW_MODULE_SYNC, LW_MODULE_VERSION, LW_MACHINE_WORD, module_startup, module_shutdown, g_servers,
};

/* ---- One run ----------------------------------------------------------------------------- */

static void clean_up(ImportContext *ctx, int code, int report) {
  close_cancel_panel(ctx);
  if (report) report_result(ctx, code);
  release_run_buffers(ctx);
}

// The steps up to the mesh build; returns the code the run ends with.
static int run_steps(ImportContext *ctx) {
  int rc = bind_host_services(ctx);
  if (rc != RESULT_OK) return rc;
  if ((rc = load_preview_images(ctx)) != RESULT_OK) return rc;
  if ((rc = open_area_panel(ctx)) != RESULT_OK) return rc;
  if (ctx->make_texture && ctx->texture_path[0] == '\0') {
    // Refused as typed (empty, or too long to hold whole): no other file may take its place.
    show_error(ctx, "Can't Open...", "Texture File: no path, or one too long (259 bytes at most)");
    return RESULT_REPORTED;
  }
  if ((rc = alloc_grids(ctx)) != RESULT_OK) return rc;
  if (open_cancel_panel(ctx) != RESULT_OK) return RESULT_REPORTED;
  ctx->samples_found = 0;
  ctx->no_data_note[0] = '\0';
  if ((rc = read_elevations(ctx)) != RESULT_OK) return rc;
  if (ctx->samples_found == 0) {
    show_error(ctx, "No data !!", ctx->no_data_note[0] != '\0' ? ctx->no_data_note : NULL);
    rc = RESULT_REPORTED;
  } else if ((rc = build_mesh(ctx)) != RESULT_OK) {
    return rc;
  }
  const int mesh_built = rc == RESULT_OK;
  // The texture is written even after "No data !!": it then shows an empty area.
  if (ctx->make_texture && write_texture(ctx) != RESULT_OK) return RESULT_NO_TEXTURE;
  if (ctx->make_texture) write_texture_place(ctx);
  // Told even when the area held no data, so that the host can say what the caps made of
  // the grid (a one-second area makes it 0 x 0).
  send_run_report(ctx, mesh_built, ctx->make_texture);
  return rc;
}

int import_activate(int version, LWGlobalFunc *global, void *local, void *server_data) {
  (void)server_data;
  if (version != LW_COMMAND_VERSION) return ACTIVATE_BAD_VERSION;
  if (!g_module.context_allocated) {
    // Zeroed, so that a binding that fails on the very first run leaves no stale buffer
    // pointers for the clean-up to release.
    g_module.context = calloc(1, sizeof(ImportContext));
    if (g_module.context == NULL) return ACTIVATE_FAILED;
    g_module.context_allocated = 1;
  }
  ImportContext *ctx = g_module.context;
  ctx->mod_command = (LWModCommand *)local;
  ctx->global_fn = global;

  int rc = run_steps(ctx);
  if (rc == RESULT_NO_TEXTURE) {
    clean_up(ctx, rc, 0);
    return ACTIVATE_FAILED;
  }
  clean_up(ctx, rc, 1);
  return ACTIVATE_DONE;
}
