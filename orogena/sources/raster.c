// dladdr() is a GNU extension of the dynamic loader.
#define _GNU_SOURCE
#include "orogena/sources/raster.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "orogena/sources/gdal/raster_reader.h"

static SourceReadFunc g_reader;  // loaded once, kept while the module is loaded

void set_raster_reader(SourceReadFunc reader) {
  g_reader = reader;
}

/* ---- Loading the reader on demand --------------------------------------------------------- */

#ifdef OROGENA_WINDOWS_BUILD
// The Windows build carries no GDAL, so no reader beside the module: the data type says so.
static int load_reader(ImportContext *ctx) {
  if (g_reader != NULL) return RESULT_OK;
  show_error(ctx, "Can't Open...", "GDAL RASTER is not in the Windows build (it has no GDAL)");
  return RESULT_REPORTED;
}
#else
// Beside the module: its own path comes from the dynamic loader, not from the host.
static int load_reader(ImportContext *ctx) {
  if (g_reader != NULL) return RESULT_OK;
  Dl_info info;
  char path[4096];
  if (dladdr((void *)read_raster, &info) == 0 || info.dli_fname == NULL) {
    show_error(ctx, "Can't Open...", "GDAL reader: the module's own folder is unknown");
    return RESULT_REPORTED;
  }
  const char *slash = strrchr(info.dli_fname, '/');
  int dir_len = slash != NULL ? (int)(slash - info.dli_fname + 1) : 0;
  int n = snprintf(path, sizeof path, "%.*s%s", dir_len, info.dli_fname, GDAL_READER_FILE);
  if (n < 0 || (size_t)n >= sizeof path) {
    show_error(ctx, "Can't Open...", "GDAL reader: the module's folder name is too long");
    return RESULT_REPORTED;
  }
  void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  void *entry = lib != NULL ? dlsym(lib, GDAL_READER_ENTRY) : NULL;
  if (entry == NULL) {
    const char *why = dlerror();
    show_error(ctx, "Can't Open...", why != NULL ? why : path);
    if (lib != NULL) dlclose(lib);
    return RESULT_REPORTED;
  }
  // The library stays loaded: GDAL's drivers do not unload cleanly.
  memcpy(&g_reader, &entry, sizeof g_reader);
  return RESULT_OK;
}
#endif

/* ---- Hooks onto the host's services ------------------------------------------------------- */

static void hook_begin(void *user, unsigned int total) {
  monitor_begin(user, total);
}
static void hook_step(void *user) {
  monitor_step(user);
}
static void hook_end(void *user) {
  monitor_end(user);
}
static int hook_poll(void *user) {
  return poll_abort_key(user);
}
static void hook_warn(void *user, const char *a, const char *b) {
  show_info(user, a, b);
}
static void hook_fail(void *user, const char *a, const char *b) {
  show_error(user, a, b);
}

/* ---- The step ----------------------------------------------------------------------------- */

int read_raster(ImportContext *ctx) {
  ctx->no_data_note[0] = '\0';
  int rc = load_reader(ctx);
  if (rc != RESULT_OK) return rc;
  const SourceHooks hooks = {ctx, hook_begin, hook_step, hook_end, hook_poll, hook_warn, hook_fail};
  SourceRequest q;
  memset(&q, 0, sizeof q);
  q.area = (SourceArea){ctx->west_lon, ctx->east_lon, ctx->north_colat, ctx->south_colat};
  q.data_set = ctx->data_dir;
  q.grid = (SourceGrid){ctx->grid_sum, ctx->grid_count, ctx->grid_cols, ctx->grid_rows};
  if (ctx->make_texture && ctx->tex_sum != NULL)
    q.texture = (SourceGrid){ctx->tex_sum, ctx->tex_count, ctx->texture_size, ctx->texture_size};
  q.hooks = &hooks;
  SourceResult res;
  rc = g_reader(&q, &res);
  if (rc != RESULT_OK) return rc;
  finish_grids(ctx);
  if (ctx->samples_found == 0 && res.rasters > 0)
    snprintf(ctx->no_data_note, sizeof ctx->no_data_note,
             "The data set covers longitude %.6f to %.6f, latitude %.6f to %.6f", res.extent[0],
             res.extent[2], res.extent[1], res.extent[3]);
  return RESULT_OK;
}
