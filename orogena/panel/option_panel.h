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
#include "orogena/host/orogena_facts.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The value identifiers, the form's values, its switches and ranges: orogena_facts.h. */

/* RESULT_OK (whether OK or Cancel closed it), RESULT_NO_GLOBAL when the host offers no form
 * panel, RESULT_NO_LOCAL when it refuses one. */
int open_option_panel(ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
