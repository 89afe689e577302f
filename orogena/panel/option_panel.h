/*
 * option_panel.h - the "Orogena Option" form: mesh and texture output settings.
 *
 * Opened by the area panel's "Advanced option" button. The form is described by static tables
 * (controls, data description, hints: two groups, enabling, the "Default Color" button and a
 * change notification) and handed to the host's "LWXPanel" service, which keeps the values
 * while the form is up. OK copies them into the import context; Cancel drops them, except the
 * texture resolution, which the change notification stores at once (limited to 16..1024).
 * "Maximum error" (metres, 0 by default) turns the polygons into an adaptive triangulation
 * within that bound (orogena/mesh/adaptive.h); a negative value is taken as 0.
 *
 * Without the "LWXPanel" service the form is simply not shown.
 */
#ifndef OROGENA_PANEL_OPTION_PANEL_H
#define OROGENA_PANEL_OPTION_PANEL_H

#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Value identifiers of the form. */
enum {
  OPT_VERTEX_COLOR = 0x8001,
  OPT_SEA_POLYGON = 0x8002,
  OPT_SEA_LEVEL = 0x8003,
  OPT_TRIANGULATE = 0x8004,
  OPT_NAMED_SURFACE = 0x8005,
  OPT_LAND_SURFACE = 0x8006,
  OPT_SEA_SURFACE = 0x8007,
  OPT_COLOR_SEA = 0x8008, /* ramp colour 0; 0x8008 + k is ramp colour k */
  OPT_COLOR_LOW = 0x8009,
  OPT_COLOR_HIGH = 0x800D,
  OPT_DEFAULT_COLOR = 0x800E,
  OPT_TEXTURE = 0x800F,
  OPT_TEXTURE_SIZE = 0x8010,
  OPT_TEXTURE_FILE = 0x8011,
  OPT_UV_MAP_NAME = 0x8012,
  OPT_COLOR_MAP_NAME = 0x8013,
  OPT_GROUP_POLYGON = 0x8014,
  OPT_GROUP_COLOR = 0x8015,
  OPT_GROUP_ADAPTIVE = 0x8017,
  OPT_MAX_ERROR = 0x8016 /* metres; 0 for the regular cells, above 0 an adaptive mesh */
};

#define TEXTURE_SIZE_MIN 16
#define TEXTURE_SIZE_MAX 1024

/* RESULT_OK (whether OK or Cancel closed it), RESULT_NO_GLOBAL when the host offers no form
 * panel, RESULT_NO_LOCAL when it refuses one. */
int open_option_panel(ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
