/*
 * raster_reader.h - elevation rasters of any format GDAL reads (data type "GDAL RASTER").
 *
 * Built as its own small library, orogena_gdal.so, linked against GDAL and loaded by the
 * module beside it only when a run of this type needs it (raster.h), so that the other data
 * types start without GDAL's libraries. Tests link it directly.
 *
 * gdal_read_raster() follows source_reader.h. The data set is a single raster file (a .vrt
 * too) or a folder read at any depth: every single-band raster of a real numeric type found
 * below it counts; sidecars (.aux.xml, .ovr, .hdr, .prj, world files) and files that another
 * raster of the folder already reads (a .vrt's tiles) are not rasters of their own, and images
 * of two or more bands (a texture written beside a mesh) are not elevation.
 *
 * Each valid sample (not NoData, not NaN), with the band's scale and offset applied and feet
 * turned into metres, is added where its pixel centre falls, by grid_index.h's rule with the
 * longitude tried at -360, itself and +360. Centres in another CRS are turned into WGS 84
 * longitude and latitude through PROJ, by an approximate transformer whose error stays below
 * a thousandth of a grid cell. Only the blocks that can touch the area (with the cell and a
 * half of margin the rule reaches out to) are read, each once; a raster whose extent misses the
 * area is not read at all. A palette image is not elevation either.
 *
 * Blocks are decoded on worker threads; each block's partial sums are kept apart and added to
 * the grids on the calling thread in block order, so the grids are the same bit for bit for
 * any number of threads. The hooks are called between batches of blocks, on the calling
 * thread only.
 *
 * Results: RESULT_OK (also when nothing landed); RESULT_REPORTED when no raster was found (the
 * hooks' fail was told); RESULT_CANCELLED; RESULT_NO_MEMORY. A file that cannot be opened or
 * decoded is named through the hooks' warn, with GDAL's own error text, and the run goes on.
 */
#ifndef OROGENA_SOURCES_GDAL_RASTER_READER_H
#define OROGENA_SOURCES_GDAL_RASTER_READER_H

#include "orogena/sources/source_reader.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GDAL_READER_ENTRY "gdal_read_raster"

__attribute__((visibility("default"))) int gdal_read_raster(const SourceRequest *request,
                                                            SourceResult *result);

#ifdef __cplusplus
}
#endif

#endif
