/*
 * raster_files.h - which files of a data set are elevation rasters, and what each one is.
 *
 * find_rasters() walks the data set (a file, or a folder at any depth in byte order of the
 * names), opens every candidate with GDAL once, keeps what reading needs and closes it again.
 * Inside raster_reader only.
 */
#ifndef OROGENA_SOURCES_GDAL_RASTER_FILES_H
#define OROGENA_SOURCES_GDAL_RASTER_FILES_H

#include <gdal.h>
#include <ogr_srs_api.h>
#include <stdint.h>

#include "orogena/sources/source_reader.h"

typedef struct RasterInfo {
  char *path;
  int32_t width, height;    /* pixels */
  int32_t block_w, block_h; /* the band's natural block */
  double gt[6];             /* pixel edge to georeferenced coordinates */
  char *wkt;                /* the CRS; null for WGS 84 longitude and latitude */
  int has_nodata;
  double nodata;
  int float32;                       /* samples are Float32: NoData compares as a float */
  double scale, offset, unit_factor; /* metres = (value * scale + offset) * unit_factor */
  double extent[4];                  /* west, south, east, north in WGS 84 degrees */
} RasterInfo;

typedef struct RasterList {
  RasterInfo *items;
  int32_t count, capacity;
  int32_t files_seen; /* every file below the folder, rasters or not */
} RasterList;

/* RESULT_OK (count may be 0) or RESULT_NO_MEMORY. Files skipped are told through warn. */
int find_rasters(const char *data_set, const SourceHooks *hooks, RasterList *list);
void free_rasters(RasterList *list);

/* The CRS transformation of WGS 84 degrees (longitude first) into the raster's CRS and back;
 * null for a raster in WGS 84 longitude and latitude. */
OGRCoordinateTransformationH raster_to_wgs84(const RasterInfo *r, int inverse);

void report_warning(const SourceHooks *hooks, const char *line1, const char *line2);
/* line2 is "PATH: WHY", or WHY alone when it begins with the path. */
void report_file_warning(const SourceHooks *hooks, const char *line1, const char *path,
                         const char *why);

#endif
