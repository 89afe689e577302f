/*
 * preview_file.h - the preview image file, the one thing both programs share.
 *
 * Vistamap writes it, Orogena's map canvas shows it. Exactly 4096 rows of 4096 bytes, row 0
 * first (north), column 0 first (west); no header. Each byte is an elevation class, 0 meaning
 * sea or no data. The file's size is its only mark: a reader takes the first PREVIEW_BYTES
 * bytes and ignores anything after them.
 *
 * Two data types share the layout and differ in name, window and classes:
 *   GSI MEM (0):  124..158 E, 46..24 N over all rows; classes 0..127 from tenths of a metre.
 *   GTOPO30 (1):  the globe, rows 1024 (90 N) to 3072 (90 S), columns from 180 W, wrapping;
 *                 classes 0..255 from metres. Rows outside 1024..3068 are always 0.
 *
 * How to use it:
 *   writer:  image[preview_offset(row, col)] = preview_class_gtopo30(metres);
 *   reader:  fopen(preview_file_name(type)), PREVIEW_SIDE rows of PREVIEW_SIDE bytes;
 *   geometry: preview_col_to_lon(type, col), preview_row_to_lat(type, row) and back.
 *
 * The geo-reference works on real-valued rows and columns; the products are exact in double
 * (the steps are powers of two times small integers), so the functions agree bit for bit with
 * the same formula written with the step constants below.
 */
#ifndef FORMATS_PREVIEW_FILE_H
#define FORMATS_PREVIEW_FILE_H

#include <stdint.h>

#include "formats/gsi_mesh.h"
#include "formats/gtopo30_world.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PREVIEW_SIDE 4096
#define PREVIEW_BYTES (4096L * 4096L)

/* Data type numbers, the same in both programs and in Orogena's preview slots. */
#define DATA_TYPE_GSI_MEM 0
#define DATA_TYPE_GTOPO30 1
#define DATA_TYPE_RASTER 2 /* any elevation raster GDAL reads; no preview slot of its own yet */

#define PREVIEW_NAME_MEM50 "DEMPrev_MEM50.raw"
#define PREVIEW_NAME_GTOPO30 "DEMPrev_GTOPO30.raw"

/* The GSI window, whole degrees: columns 0..4096 run from its west edge to its east edge,
 * rows 0..4096 from its north edge to its south edge. */
#define PREVIEW_GSI_WEST 124
#define PREVIEW_GSI_EAST 158
#define PREVIEW_GSI_SOUTH 24
#define PREVIEW_GSI_NORTH 46

/* Degrees per row and per column. */
#define PREVIEW_GSI_LAT_STEP 0.00537109375 /* 22 / 4096 */
#define PREVIEW_GSI_LON_STEP 0.00830078125 /* 34 / 4096 */
#define PREVIEW_GTOPO30_STEP 0.087890625   /* 360 / 4096, rows and columns */

/* GTOPO30 rows of the poles and the last row any tile reaches. */
#define PREVIEW_GTOPO30_NORTH_ROW 1024
#define PREVIEW_GTOPO30_SOUTH_ROW 3072
#define PREVIEW_GTOPO30_LAST_DATA_ROW 3068

/* Highest class each data type writes. */
#define PREVIEW_GSI_MAX_CLASS 127
#define PREVIEW_GTOPO30_MAX_CLASS 255

/* File name of a data type's preview (0 GSI MEM, 1 GTOPO30), null for any other value. */
const char *preview_file_name(int data_type);

/* Byte offset of a pixel in the image: row x 4096 + column. */
static inline long preview_offset(long row, long col) {
  return row * PREVIEW_SIDE + col;
}

/* Geo-reference: row to latitude and column to longitude, degrees. NaN for a data type other
 * than 0 and 1. Rows and columns beyond the image are extrapolated; GTOPO30 columns are not
 * wrapped here (column 4096 gives 180 E). */
double preview_row_to_lat(int data_type, double row);
double preview_col_to_lon(int data_type, double col);
/* And back, unrounded. */
double preview_lat_to_row(int data_type, double lat);
double preview_lon_to_col(int data_type, double lon);

/* Elevation classes. GSI: tenths of a metre, has_data 0 for no data (the source marks it with
 * GSI_MESH_NO_DATA); any other negative value is class 1. GTOPO30: metres, GTOPO30_SEA and
 * everything up to 0 is class 0. */
uint8_t preview_class_gsi(int has_data, long tenths);
uint8_t preview_class_gtopo30(long metres);

#ifdef __cplusplus
}
#endif

#endif
