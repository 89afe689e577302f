/*
 * preview_loader.h - the preview images that the map canvas shows.
 *
 * Every activation opens the preview files (formats/preview_file.h) from the process's
 * current directory for the import context's slots, slot 0 "GSI MEM" from
 * "./DEMPrev_MEM50.raw", slot 1 "USGS DEM" from "./DEMPrev_GTOPO30.raw" and slot 2 (below)
 * before the main
 * panel opens; the run's clean-up releases them. A slot holds 4096 rows of 4096 bytes behind
 * its `rows` table (one zeroed block underneath); `loaded` is 1 only when the file holds the
 * whole image at this activation.
 *
 * The rows are read from the file as the canvas draws them, not at the activation: the canvas
 * shows at most 256 of them at a time, and copying both 16 MiB files into fresh memory cost
 * more than the whole import (the first touch of a page is dear, and 256 rows spread over the
 * image lie in 256 pages). So a slot with a file keeps it open from read_preview_images() to
 * free_preview_images(), its `source`, and its row table stays untouched: whoever reads a row
 * takes it through preview_row(). A row holds exactly what the file gives for it at that
 * moment: a file cut after the activation gives zeros where its bytes are gone, never an
 * error or a signal. A file replaced under its name is not seen until the next activation (the
 * slot keeps the file it opened). A slot without a source (rows filled in memory) is read
 * through the same call.
 *
 *   load_preview_images(ctx)   = alloc_preview_images, then read_preview_images;
 *                                RESULT_NO_MEMORY ends the activation, anything else is 0.
 *   free_preview_images(ctx)   releases exactly what was allocated or opened, loaded or not,
 *                                partly allocated or never; safe to call twice.
 *
 * A missing, unreadable, short or non-regular file (a directory, a pipe) leaves its slot not
 * loaded, silently.
 *
 * Slot 2 "GDAL RASTER" comes from "./DEMPrev_GDAL.raw" with its geo-reference in
 * "./DEMPrev_GDAL.ref" (formats/preview_raster.h), read at the activation into the slot's
 * `ref`, with the image's check rows read to see that the sidecar is this image's. A whole
 * image whose sidecar is missing, refused or another image's is not loaded: `ref_problem` then
 * says why (PREVIEW_REF_MISSING, the decoder's code or PREVIEW_REF_OTHER_IMAGE) and the map canvas
 * tells the user once a run. `ref_sound` is 1 exactly when `ref` holds a sound geo-reference.
 * Opening one file drives a "Read data" monitor of 4096 steps, one for each whole row the file
 * holds. The view state in the slots (zoom, scroll, band) is never touched here.
 */
#ifndef OROGENA_PANEL_PREVIEW_LOADER_H
#define OROGENA_PANEL_PREVIEW_LOADER_H

#include "formats/preview_file.h"
#include "orogena/core/import_context.h"
#include "platform/paths.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Where the loader looks: relative to the current directory. */
#define PREVIEW_PATH_MEM50 "." PLATFORM_SEP_STR PREVIEW_NAME_MEM50
#define PREVIEW_PATH_GTOPO30 "." PLATFORM_SEP_STR PREVIEW_NAME_GTOPO30
#define PREVIEW_PATH_GDAL "." PLATFORM_SEP_STR PREVIEW_NAME_GDAL
#define PREVIEW_REF_PATH_GDAL "." PLATFORM_SEP_STR PREVIEW_REF_NAME_GDAL

/* ref_problem of an image whose sidecar could not be opened. */
#define PREVIEW_REF_MISSING (-1)

/* Every slot's row tables and rows, zero-filled: RESULT_OK or RESULT_NO_MEMORY. What was
 * allocated before a failure stays in the slot for free_preview_images(). */
int alloc_preview_images(ImportContext *ctx);

/* Opens every slot's file (and the raster slot's sidecar) for the allocated rows, setting each
 * slot's `loaded`; always RESULT_OK. */
int read_preview_images(ImportContext *ctx);

/* Row `row` (0..4095) of a slot that holds rows: 4096 bytes, read from the slot's file when it
 * has one, and then valid until the next call for the slot. */
const uint8_t *preview_row(PreviewSlot *slot, int row);

#ifdef __cplusplus
}
#endif

#endif
