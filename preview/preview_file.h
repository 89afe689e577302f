/*
 * preview_file.h - the preview image file, the one thing both programs share.
 *
 * Vistamap writes it, Orogena's map canvas shows it. Exactly 4096 rows of 4096 bytes, row 0
 * first (north), column 0 first (west); no header. Each byte is an elevation class, 0 meaning
 * sea or no data. The file's size is its only mark.
 *
 * Two data types share the layout and differ in name, window and classes:
 *   GSI MEM (0):  124..158 E, 46..24 N over all rows; classes 0..127 from tenths of a metre.
 *   GTOPO30 (1):  the globe, rows 1024 (90 N) to 3072 (90 S), columns from 180 W, wrapping;
 *                 classes 0..255 from metres.
 */
#ifndef PREVIEW_PREVIEW_FILE_H
#define PREVIEW_PREVIEW_FILE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PREVIEW_SIDE 4096
#define PREVIEW_BYTES (4096L * 4096L)

#define PREVIEW_NAME_MEM50 "DEMPrev_MEM50.raw"
#define PREVIEW_NAME_GTOPO30 "DEMPrev_GTOPO30.raw"

/* File name of a data type's preview (0 GSI MEM, 1 GTOPO30), null for any other value. */
const char *preview_file_name(int data_type);

/* Geo-reference: row to latitude and column to longitude, degrees. */
double preview_row_to_lat(int data_type, double row);
double preview_col_to_lon(int data_type, double col);
/* And back, unrounded. */
double preview_lat_to_row(int data_type, double lat);
double preview_lon_to_col(int data_type, double lon);

/* Elevation classes. GSI: tenths of a metre, has_data 0 for no data. GTOPO30: metres,
 * -9999 is sea. */
uint8_t preview_class_gsi(int has_data, long tenths);
uint8_t preview_class_gtopo30(long metres);

#ifdef __cplusplus
}
#endif

#endif
