/*
 * preview_raster.h - the preview map of a GDAL raster data set (data type 2) and its sidecar.
 *
 * Vistamap writes both files, Orogena's map canvas shows them. The image keeps the layout of
 * preview_file.h (4096 rows of 4096 bytes, row 0 north, column 0 west, no header) under the
 * name PREVIEW_NAME_GDAL. Unlike the GSI and GTOPO30 maps, whose windows are fixed, its window
 * and its classes follow the data set, so they are written beside it in a sidecar,
 * PREVIEW_REF_NAME_GDAL, in the same folder.
 *
 * The geo-reference. The data set's extent in WGS 84 longitude and latitude (degrees; east
 * may pass 180 for a data set across the 180th meridian) is centred in a window that is square
 * in degrees: its side is the larger of the extent's width and height (at least
 * PREVIEW_RASTER_MIN_SIDE), one pixel is side / 4096 degrees both ways, column c spans
 * window_west + c x step .. + step, row r spans window_north - r x step .. - step. So a 10 km
 * lidar tile and the whole globe both fill the map. Pixels outside the extent are class 0.
 *
 * The classes. 0 no data, 1 below zero (bathymetry, as GSI's class 1), 2..255 the heights from
 * max(low, 0) to high metres stretched evenly (preview_raster_class).
 *
 * The sidecar, PREVIEW_REF_BYTES bytes, all numbers little-endian:
 *    0   8  magic "OROGREF\n"
 *    8   4  version, uint32, PREVIEW_REF_VERSION (1)
 *   12   8  west       IEEE double, degrees: the data set's extent
 *   20   8  south
 *   28   8  east
 *   36   8  north
 *   44   8  window_west    degrees: west edge of column 0
 *   52   8  window_north   degrees: north edge of row 0
 *   60   8  step           degrees per pixel, rows and columns
 *   68   8  low            metres: the data set's lowest and highest valid sample
 *   76   8  high
 *   84   4  image_check    uint32: the CRC-32 of the image's rows 0, 64, 128, ... 4032, in turn
 *   88   4  CRC-32 (ISO-HDLC, as zlib's crc32) of bytes 0..87, uint32
 * A reader takes the file whole or not at all: preview_raster_ref_decode() refuses any other
 * size, magic or version, a wrong check sum, a value that is not finite, an empty or inverted
 * extent, latitudes beyond +-90, a window that does not hold the extent, inverted heights.
 * The image check ties the sidecar to its image: an image copied without its sidecar, beside
 * the sidecar of another, is refused instead of being shown at the other's place. Reading 64
 * rows costs next to nothing; a new data set's image differs in them (its extent alone moves
 * every row).
 *
 * How to use it:
 *   writer: preview_raster_ref_make(w, s, e, n, low, high, &ref);
 *           image[preview_offset(r, c)] = preview_raster_class(&ref, has_data, metres);
 *           ref.image_check = preview_raster_image_check(image); preview_raster_ref_encode(&ref,
 *           bytes), write bytes;
 *   reader: read the file, preview_raster_ref_decode(bytes, size, &ref), and on failure show
 *           preview_raster_ref_problem(code); then the image's check rows through
 *           preview_raster_crc32() against ref.image_check (PREVIEW_REF_OTHER_IMAGE);
 *   geometry: preview_raster_col_to_lon(&ref, col), preview_raster_row_to_lat(&ref, row), back.
 */
#ifndef FORMATS_PREVIEW_RASTER_H
#define FORMATS_PREVIEW_RASTER_H

#include <stddef.h>
#include <stdint.h>

#include "formats/preview_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PREVIEW_NAME_GDAL "DEMPrev_GDAL.raw"
#define PREVIEW_REF_NAME_GDAL "DEMPrev_GDAL.ref"

#define PREVIEW_REF_BYTES 92
/* Rows 0, 64, ... of the image go into its check. */
#define PREVIEW_REF_CHECK_ROW_STEP 64
#define PREVIEW_REF_VERSION 1u
/* The narrowest window, degrees (about 3 m): a data set of one sample still gets a map. */
#define PREVIEW_RASTER_MIN_SIDE 0.0000277777777777777778
/* Highest class. */
#define PREVIEW_RASTER_MAX_CLASS 255

typedef struct PreviewRasterRef {
  double west, south, east, north;        /* the data set's extent, degrees */
  double window_west, window_north, step; /* column 0's west edge, row 0's north edge, deg/px */
  double low, high;                       /* the data set's height range, metres */
  uint32_t image_check;                   /* see above */
} PreviewRasterRef;

/* Why a sidecar was refused; 0 is a good one. */
enum {
  PREVIEW_REF_OK = 0,
  PREVIEW_REF_BAD_SIZE,
  PREVIEW_REF_BAD_MAGIC,
  PREVIEW_REF_BAD_VERSION,
  PREVIEW_REF_BAD_CHECKSUM,
  PREVIEW_REF_BAD_VALUES,
  PREVIEW_REF_OTHER_IMAGE /* sound, but made for another image (found by the reader) */
};

/* The reference of a data set of this extent and height range: the window centred on the
 * extent as described above. 0, or PREVIEW_REF_BAD_VALUES (ref untouched) for an extent or
 * range that preview_raster_ref_decode() would refuse. The image check is left 0. */
int preview_raster_ref_make(double west, double south, double east, double north, double low,
                            double high, PreviewRasterRef *ref);

/* The sidecar's bytes, exactly PREVIEW_REF_BYTES of them. */
void preview_raster_ref_encode(const PreviewRasterRef *ref, uint8_t bytes[PREVIEW_REF_BYTES]);

/* The reference in `size` bytes: PREVIEW_REF_OK and *ref set, or the reason, *ref untouched. */
int preview_raster_ref_decode(const uint8_t *bytes, size_t size, PreviewRasterRef *ref);

/* CRC-32 (as zlib's crc32: start from 0, feed on) of n bytes after crc. */
uint32_t preview_raster_crc32(uint32_t crc, const uint8_t *bytes, size_t n);

/* The image check of a whole image of PREVIEW_BYTES bytes. */
uint32_t preview_raster_image_check(const uint8_t *image);

/* A short text for a decode result ("its check sum is wrong"), never null. */
const char *preview_raster_ref_problem(int code);

/* Geo-reference of real-valued columns and rows; nothing is limited or wrapped. */
double preview_raster_col_to_lon(const PreviewRasterRef *ref, double col);
double preview_raster_row_to_lat(const PreviewRasterRef *ref, double row);
double preview_raster_lon_to_col(const PreviewRasterRef *ref, double lon);
double preview_raster_lat_to_row(const PreviewRasterRef *ref, double lat);

/* The class of a sample: 0 when has_data is 0 or metres is NaN, 1 below zero, else
 * 2 + floor((metres - lo) x k) held to 2..255, lo = max(low, 0), k = 254 / (high - lo); 2
 * when the range above zero is empty. */
uint8_t preview_raster_class(const PreviewRasterRef *ref, int has_data, double metres);

/* The same for n samples: out[i] = preview_raster_class(ref, 1, metres[i]) wherever metres[i]
 * is not NaN; out[i] is left as it is where it is NaN. */
void preview_raster_classes(const PreviewRasterRef *ref, const float *metres, uint8_t *out,
                            size_t n);

#ifdef __cplusplus
}
#endif

#endif
