/*
 * gtopo30.h - the GTOPO30 tile reader (the tiles, their names and layout: formats/
 * gtopo30_world.h). Only samples of GTOPO30_NO_DATA_BELOW or more count, so the ocean mark
 * adds nothing.
 *
 * read_gtopo30() is the reading step of a run: for each tile that can touch the area (see
 * tile_outside_area) it finds the tile's file below data_dir by its exact name (data_search.h)
 * and adds its samples to the elevation grid (and the texture grid when make_texture is set),
 * then turns sums into means with finish_grids(). The area comes from the context's centre,
 * widths and edges (west_lon, east_lon, north_colat, south_colat).
 *
 * Only the file rows that can land in the grid are read, and each tile column's grid columns
 * are worked out once per tile; the grids come out bit for bit as if every sample of the tile
 * had been placed one by one.
 */
#ifndef OROGENA_SOURCES_GTOPO30_H
#define OROGENA_SOURCES_GTOPO30_H

#include <stddef.h>

#include "formats/gtopo30_world.h"
#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GTOPO30_NO_DATA_BELOW (-1000)

/* RESULT_OK when all tiles were handled, RESULT_CANCELLED when the user aborted. */
int read_gtopo30(ImportContext *ctx);

/* 1 when the tile [west, east] x [north, south] (co-latitudes) cannot contribute to the area
 * widened to whole degrees with a margin, 0 when it must be read. */
int tile_outside_area(int west, int east, int north_colat, int south_colat,
                      const ImportContext *ctx);

/* Adds the samples of the open ctx->file: RESULT_OK; RESULT_CANT_READ when the file ended
 * before the last row (the complete rows before it still count), or when there is no file, no
 * grid or no tile of that size; RESULT_NO_MEMORY when the reading buffers cannot be had. */
int read_tile(int west, int width, int north_colat, int height, ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
