/*
 * preview_loader.h - the two preview images that the map canvas shows.
 *
 * Every activation loads both preview files (preview/preview_file.h) from the process's
 * current directory into the import context's two slots, slot 0 "GSI MEM" from
 * "./DEMPrev_MEM50.raw" and slot 1 "USGS DEM" from "./DEMPrev_GTOPO30.raw", before the main
 * panel opens; the run's clean-up releases them. A slot holds 4096 rows of 4096 bytes behind
 * its `rows` table (one zeroed block underneath), all zero where nothing was read; `loaded` is
 * 1 only when the whole image was read at this activation.
 *
 *   load_preview_images(ctx)   = alloc_preview_images, then read_preview_images;
 *                                RESULT_NO_MEMORY ends the activation, anything else is 0.
 *   free_preview_images(ctx)   releases exactly what was allocated, loaded or not, partly
 *                                allocated or never; safe to call twice.
 *
 * A missing, unreadable, short or non-regular file (a directory, a pipe) leaves its slot not
 * loaded, silently. Reading one file drives a "Read data" monitor of 4096 steps, one a row.
 * The view state in the slots (zoom, scroll, band) is never touched here.
 */
#ifndef OROGENA_PANEL_PREVIEW_LOADER_H
#define OROGENA_PANEL_PREVIEW_LOADER_H

#include "orogena/core/import_context.h"
#include "platform/paths.h"
#include "preview/preview_file.h"

/* Where the loader looks: relative to the current directory. */
#define PREVIEW_PATH_MEM50 "." PLATFORM_SEP_STR PREVIEW_NAME_MEM50
#define PREVIEW_PATH_GTOPO30 "." PLATFORM_SEP_STR PREVIEW_NAME_GTOPO30

/* Both slots' row tables and rows, zero-filled: RESULT_OK or RESULT_NO_MEMORY. What was
 * allocated before a failure stays in the slot for free_preview_images(). */
int alloc_preview_images(ImportContext *ctx);

/* Both files into the allocated rows, setting each slot's `loaded`; always RESULT_OK. */
int read_preview_images(ImportContext *ctx);

#endif
