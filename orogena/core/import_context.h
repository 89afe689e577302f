/*
 * import_context.h - Orogena's one record, and the steps of a run.
 *
 * Orogena is a host plug-in: the host calls import_activate() each time the user runs the
 * "Orogena" command. One activation is one run, strictly in this order, each step returning a
 * RESULT_* code (result_codes.h):
 *
 *   bind_host_services -> load_preview_images -> open_area_panel -> alloc_grids ->
 *   open_cancel_panel -> read_elevations (read_gsi_mem | read_gtopo30 | read_raster, ending in
 *   finish_grids)
 *   -> build_mesh (quads or triangles inside the same mesh edit) -> write_texture (optional)
 *   -> close_cancel_panel, report_result, release_run_buffers.
 *
 * Everything that passes between steps passes through the ImportContext below. It is
 * allocated by the first activation and kept while the host keeps the module loaded, so the
 * settings of one run are where the next one starts. Grids and preview images live for one
 * run only.
 *
 * Grids are [column][row]: column 0 is the area's west edge, row 0 its south edge.
 */
#ifndef OROGENA_CORE_IMPORT_CONTEXT_H
#define OROGENA_CORE_IMPORT_CONTEXT_H

#include <stdint.h>
#include <stdio.h>

#include "formats/preview_file.h"
#include "formats/preview_raster.h"
#include "orogena/core/angle_record.h"
#include "orogena/core/result_codes.h"
#include "orogena/host/lw_host.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TEXT_FIELD_SIZE 260
/* Kilometres a degree of the area's width is shown as (lon_width_km, lat_width_km): fixed
 * factors, independent of latitude. */
#define KM_PER_LON_DEGREE 80.0
#define KM_PER_LAT_DEGREE 120.0

/* LOCAL: true ground metres about the area's centre (orogena/mesh/local_projection.h). */
enum { COORDINATE_PROJECTION = 0, COORDINATE_GEOCENTRIC = 1, COORDINATE_LOCAL = 2 };
enum { CANVAS_SELECT = 0, CANVAS_ZOOM = 1, CANVAS_MOVE = 2 };

/* GSI MEM, USGS DEM, GDAL RASTER. */
#define PREVIEW_SLOTS 3

/* One data type's preview image and the map canvas's view of it. */
typedef struct PreviewSlot {
  uint8_t **rows; /* 4096 rows of 4096 bytes, row 0 north; null when no memory is held */
  int32_t loaded; /* 1 when the file held all 4096 rows at this run */
  int32_t zoom;   /* 0..7 */
  int32_t view_x; /* scroll, canvas pixels at the current zoom */
  int32_t view_y;
  int32_t band_visible;
  int32_t band_x0, band_y0;     /* where the drag began */
  int32_t band_x1, band_y1;     /* where the pointer is or was released */
  struct PreviewSource *source; /* the open file rows are read from as they are drawn
                                 * (preview_loader.h); null when every row is in memory */
  /* The GDAL raster slot only: its geo-reference from the sidecar, and why a whole image is
   * not shown (preview_loader.h). */
  PreviewRasterRef ref;
  int32_t ref_sound;   /* 1 when `ref` holds a sidecar that was read and found sound */
  int32_t ref_problem; /* 0, or why the image is not shown: a PREVIEW_REF_* code */
  int32_t ref_told;    /* 1 once the problem was shown to the user at this run */
} PreviewSlot;

typedef struct ImportContext {
  LWModCommand *mod_command;
  LWGlobalFunc *global_fn;
  LWMessageFuncs *message_funcs;
  LWPanelFuncs *panel_funcs;
  LWPanelID main_panel;
  LWMonitorFuncs *monitor_funcs;
  LWMonitor *monitor;
  LWDirInfoFunc *dir_info;
  LWRasterFuncs *raster_funcs;
  LWRasterID canvas_raster;

  AngleRecord center_lon;
  AngleRecord center_lat;
  AngleRecord lon_width;
  AngleRecord lat_width;
  double lon_width_km; /* lon_width x 80 */
  double lat_width_km; /* lat_width x 120 */
  int32_t grid_cols;
  int32_t grid_rows;
  double scale_x, scale_y, scale_z;
  int32_t data_type;
  char data_dir[TEXT_FIELD_SIZE]; /* ends with the path separator; names are appended */

  char file_path[TEXT_FIELD_SIZE]; /* wanted file name, then its full path once found */
  FILE *file;
  int32_t mem_record_count;
  int16_t mem_row_flags[GSI_MESH_SIZE];
  int32_t mem_elev[GSI_MESH_SIZE][GSI_MESH_SIZE]; /* [column from west][row from south], 0.1 m */

  double west_lon, east_lon;       /* degrees */
  double north_colat, south_colat; /* 90 - latitude; north_colat < south_colat */

  double **grid_sum; /* [grid_cols][grid_rows]: sums, then means in metres */
  int32_t **grid_count;
  int32_t samples_found;

  int32_t canvas_mode;
  PreviewSlot preview[PREVIEW_SLOTS]; /* indexed by data_type */

  int32_t make_vertex_colors;
  char color_map_name[TEXT_FIELD_SIZE];
  int32_t make_sea_polygon;
  double sea_level;
  int32_t triangulate;
  int32_t named_surfaces;
  char land_surface[TEXT_FIELD_SIZE];
  char sea_surface[TEXT_FIELD_SIZE];
  double ramp_colors[6][3]; /* "Sea", "Low", three between, "High"; 0..1 */
  int32_t make_texture;
  int32_t texture_size;
  double **tex_sum; /* [texture_size][texture_size] */
  int32_t **tex_count;
  char texture_path[TEXT_FIELD_SIZE];
  char uv_map_name[TEXT_FIELD_SIZE];
  int32_t coordinate_mode;
  char no_data_note[TEXT_FIELD_SIZE]; /* a second line for "No data !!"; empty for none */
  /* Adaptive triangulation (orogena/mesh/adaptive.h): the bound in metres, 0 for the regular
   * cells; what the last run made of it. */
  double max_error;
  int32_t typed_cols, typed_rows; /* the grid as typed, up to the adaptive limit; 0: none yet */
  double adaptive_triangles;
  double adaptive_largest_error;
  /* The grid and texture resolution the panels held at OK, before the caps changed them:
   * what the run report tells the host it was asked for. */
  int32_t panel_grid_cols, panel_grid_rows;
  int32_t panel_texture_size;
} ImportContext;

/* ------------------------------------------------------------- module and activation --- */

/* What the host's entry returns: the host's own codes, not RESULT_*. Failures and cancels
 * the user has been told of end the activation with ACTIVATE_DONE. */
enum {
  ACTIVATE_DONE = 0,
  ACTIVATE_BAD_VERSION = 1, /* an interface version other than LW_COMMAND_VERSION */
  ACTIVATE_FAILED = 3       /* no memory for the context, or the texture was not written */
};

/* The host's entry. */
int import_activate(int version, LWGlobalFunc *global, void *local, void *server_data);
void *module_startup(void);
void module_shutdown(void *server_data);

int alloc_grids(ImportContext *ctx);  /* RESULT_OK or RESULT_NO_MEMORY */
int finish_grids(ImportContext *ctx); /* sums to means, counts samples_found; RESULT_OK */
int read_elevations(ImportContext *ctx);
void report_result(ImportContext *ctx, int code);
void release_run_buffers(ImportContext *ctx);

/* ------------------------------------------------ host binding, progress, abort key --- */

int bind_host_services(ImportContext *ctx); /* RESULT_OK or RESULT_NO_GLOBAL */
int open_cancel_panel(ImportContext *ctx);  /* RESULT_OK, or RESULT_REPORTED after "panel error" */
int poll_abort_key(ImportContext *ctx);     /* RESULT_OK to go on, RESULT_CANCELLED */
void close_cancel_panel(ImportContext *ctx);

/* Monitor protocol of every reading phase: begin (create "Read data", init with total),
 * step by 1 after each unit, end (done). All do nothing when the host gave no monitor. */
void monitor_begin(ImportContext *ctx, unsigned int total);
void monitor_step(ImportContext *ctx);
void monitor_end(ImportContext *ctx);

/* Shows an error / information / warning box through the message service, if the host gave
 * one (a warning goes out as information to a host without warnings). */
void show_error(ImportContext *ctx, const char *line1, const char *line2);
void show_info(ImportContext *ctx, const char *line1, const char *line2);
void show_warning(ImportContext *ctx, const char *line1, const char *line2);

/* The second line of a message about one file: "PATH: DETAIL", cut to fit the box's line
 * only when the path alone is longer than any path the readers use. */
enum { MESSAGE_KIND_ERROR = 0, MESSAGE_KIND_INFO = 1, MESSAGE_KIND_WARNING = 2 };
void show_file_message(ImportContext *ctx, int kind, const char *line1, const char *path,
                       const char *detail);

/* Why a data file could not be opened, from the errno of the open: its strerror, or "not a
 * regular file" for the pipes, devices and folders that are never read. */
const char *open_failure_text(int error);

/* Bounded copy into a fixed text field: always terminated, cut at size - 1 bytes.
 * Returns 0 when the whole text fitted, 1 when it was cut. */
int copy_text(char *dst, size_t size, const char *src);

/* ------------------------------------------------------- steps of the other modules --- */

int load_preview_images(ImportContext *ctx); /* orogena/panel/preview_loader */
void free_preview_images(ImportContext *ctx);
int open_area_panel(ImportContext *ctx); /* orogena/panel/main_panel */
int read_gtopo30(ImportContext *ctx);    /* orogena/sources/gtopo30 */
int read_gsi_mem(ImportContext *ctx);    /* orogena/sources/gsi_mem */
int read_raster(ImportContext *ctx);     /* orogena/sources/raster */
int build_mesh(ImportContext *ctx);      /* orogena/mesh/points */
int write_texture(ImportContext *ctx);   /* orogena/mesh/texture */

#ifdef __cplusplus
}
#endif

#endif
