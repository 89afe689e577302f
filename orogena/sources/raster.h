/*
 * raster.h - the reading step of data type "GDAL RASTER" (DATA_TYPE_RASTER).
 *
 * read_raster() loads the GDAL reader (orogena_gdal.so, in the folder the module itself was
 * loaded from) the first time a run needs it, so that the module starts without GDAL's
 * libraries; it hands the reader the context's area, data_dir and grids through the
 * source_reader.h contract, with the monitor, the Escape key and the message boxes as hooks,
 * and turns sums into means with finish_grids(). When no sample lands it writes the data
 * set's extent into no_data_note, for the "No data !!" message.
 *
 * RESULT_OK, RESULT_CANCELLED, RESULT_NO_MEMORY, or RESULT_REPORTED when the reader could
 * not be loaded or found no raster (the user was told).
 */
#ifndef OROGENA_SOURCES_RASTER_H
#define OROGENA_SOURCES_RASTER_H

#include "orogena/core/import_context.h"
#include "orogena/sources/source_reader.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GDAL_READER_FILE "orogena_gdal.so"

int read_raster(ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
