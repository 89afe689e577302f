#include "formats/preview_file.h"

#include <math.h>

const char *preview_file_name(int data_type) {
  switch (data_type) {
    case DATA_TYPE_GSI_MEM:
      return PREVIEW_NAME_MEM50;
    case DATA_TYPE_GTOPO30:
      return PREVIEW_NAME_GTOPO30;
    default:
      return nullptr;
  }
}

/* ---- Geo-reference ----------------------------------------------------------------------- */

// Written as the formulas are read (r x 22 / 4096, ...): with -ffp-contract=off the result is
// the same on every machine. The GSI window's edges and spans are whole degrees, exact in double.
static const double gsi_west = PREVIEW_GSI_WEST, gsi_north = PREVIEW_GSI_NORTH;
static const double gsi_width = PREVIEW_GSI_EAST - PREVIEW_GSI_WEST;    /* 34 degrees */
static const double gsi_height = PREVIEW_GSI_NORTH - PREVIEW_GSI_SOUTH; /* 22 degrees */

double preview_row_to_lat(int data_type, double row) {
  if (data_type == DATA_TYPE_GSI_MEM) return gsi_north - row * gsi_height / 4096.0;
  if (data_type == DATA_TYPE_GTOPO30) return 180.0 - row * 360.0 / 4096.0;
  return NAN;
}

double preview_col_to_lon(int data_type, double col) {
  if (data_type == DATA_TYPE_GSI_MEM) return gsi_west + col * gsi_width / 4096.0;
  if (data_type == DATA_TYPE_GTOPO30) return col * 360.0 / 4096.0 - 180.0;
  return NAN;
}

double preview_lat_to_row(int data_type, double lat) {
  if (data_type == DATA_TYPE_GSI_MEM) return (gsi_north - lat) * 4096.0 / gsi_height;
  if (data_type == DATA_TYPE_GTOPO30) return (180.0 - lat) * 4096.0 / 360.0;
  return NAN;
}

double preview_lon_to_col(int data_type, double lon) {
  if (data_type == DATA_TYPE_GSI_MEM) return (lon - gsi_west) * 4096.0 / gsi_width;
  if (data_type == DATA_TYPE_GTOPO30) return (lon + 180.0) * 4096.0 / 360.0;
  return NAN;
}

/* ---- Elevation classes ------------------------------------------------------------------- */

// The cap is tested on the floored quotient before any conversion to an integer, so that a
// source value of any size gives the top class instead of an overflow.

uint8_t preview_class_gsi(int has_data, long tenths) {
  if (!has_data) return 0;
  if (tenths < 0) return 1;
  double q = floor((double)tenths / 117.1875);  // one class per 11.71875 m
  if (q >= PREVIEW_GSI_MAX_CLASS - 1) return PREVIEW_GSI_MAX_CLASS;
  return (uint8_t)(1 + (int)q);
}

uint8_t preview_class_gtopo30(long metres) {
  if (metres <= 0) return 0;  // sea (-9999) and everything at or below sea level
  double q = floor((double)metres / 15.625);
  if (q >= PREVIEW_GTOPO30_MAX_CLASS - 1) return PREVIEW_GTOPO30_MAX_CLASS;
  return (uint8_t)(1 + (int)q);
}
