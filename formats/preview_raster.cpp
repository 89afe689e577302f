#include "formats/preview_raster.h"

#include <math.h>
#include <string.h>

static const char ref_magic[8] = {'O', 'R', 'O', 'G', 'R', 'E', 'F', '\n'};

/* ---- Geo-reference ----------------------------------------------------------------------- */

double preview_raster_col_to_lon(const PreviewRasterRef *ref, double col) {
  return ref->window_west + col * ref->step;
}

double preview_raster_row_to_lat(const PreviewRasterRef *ref, double row) {
  return ref->window_north - row * ref->step;
}

double preview_raster_lon_to_col(const PreviewRasterRef *ref, double lon) {
  return (lon - ref->window_west) / ref->step;
}

double preview_raster_lat_to_row(const PreviewRasterRef *ref, double lat) {
  return (ref->window_north - lat) / ref->step;
}

/* ---- Checks shared by the maker and the decoder ------------------------------------------ */

// Far beyond any real extent, small enough that no sum below overflows.
static const double lon_limit = 720.0;

static int finite_all(const PreviewRasterRef *r) {
  const double v[] = {r->west,         r->south, r->east, r->north, r->window_west,
                      r->window_north, r->step,  r->low,  r->high};
  for (double x : v)
    if (!isfinite(x)) return 0;
  return 1;
}

// The window's own rounding may leave an edge a few units in the last place outside.
static int holds(double outer_low, double outer_high, double low, double high, double side) {
  const double slack = side * 1e-12;
  return outer_low <= low + slack && outer_high >= high - slack;
}

static int sound(const PreviewRasterRef *r) {
  if (!finite_all(r)) return 0;
  if (!(r->west < r->east) || !(r->south < r->north)) return 0;
  if (r->west < -lon_limit || r->east > lon_limit || r->east - r->west > 360.0) return 0;
  if (r->south < -90.0 || r->north > 90.0) return 0;
  if (!(r->step > 0.0) || r->step * PREVIEW_SIDE > 360.0 + 1e-9) return 0;
  if (fabs(r->window_west) > lon_limit || fabs(r->window_north) > lon_limit) return 0;
  const double side = r->step * PREVIEW_SIDE;
  if (!holds(r->window_west, r->window_west + side, r->west, r->east, side)) return 0;
  if (!holds(r->window_north - side, r->window_north, r->south, r->north, side)) return 0;
  if (!(r->low <= r->high)) return 0;
  return 1;
}

int preview_raster_ref_make(double west, double south, double east, double north, double low,
                            double high, PreviewRasterRef *ref) {
  PreviewRasterRef r;
  r.west = west;
  r.south = south;
  r.east = east;
  r.north = north;
  double side = east - west;
  if (north - south > side) side = north - south;
  if (!(side >= PREVIEW_RASTER_MIN_SIDE)) side = PREVIEW_RASTER_MIN_SIDE;
  r.step = side / PREVIEW_SIDE;
  side = r.step * PREVIEW_SIDE;  // exact: a power of two times the step
  r.window_west = (west + east) * 0.5 - side * 0.5;
  r.window_north = (south + north) * 0.5 + side * 0.5;
  r.low = low;
  r.high = high;
  r.image_check = 0;
  if (!sound(&r)) return PREVIEW_REF_BAD_VALUES;
  *ref = r;
  return PREVIEW_REF_OK;
}

/* ---- Bytes ------------------------------------------------------------------------------- */

// A table a byte: the image check runs over 256 KiB at every activation.
static const uint32_t *crc_table(void) {
  static uint32_t table[256];
  static int made;
  if (!made) {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      table[n] = c;
    }
    made = 1;
  }
  return table;
}

uint32_t preview_raster_crc32(uint32_t crc, const uint8_t *bytes, size_t n) {
  const uint32_t *table = crc_table();
  crc = ~crc;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

static uint32_t crc32_of(const uint8_t *bytes, size_t size) {
  return preview_raster_crc32(0, bytes, size);
}

uint32_t preview_raster_image_check(const uint8_t *image) {
  uint32_t crc = 0;
  for (long row = 0; row < PREVIEW_SIDE; row += PREVIEW_REF_CHECK_ROW_STEP)
    crc = preview_raster_crc32(crc, image + preview_offset(row, 0), PREVIEW_SIDE);
  return crc;
}

static void put_u32(uint8_t *at, uint32_t v) {
  for (int i = 0; i < 4; i++) at[i] = (uint8_t)(v >> (8 * i));
}

static uint32_t get_u32(const uint8_t *at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= (uint32_t)at[i] << (8 * i);
  return v;
}

static void put_f64(uint8_t *at, double d) {
  uint64_t v;
  memcpy(&v, &d, sizeof v);
  for (int i = 0; i < 8; i++) at[i] = (uint8_t)(v >> (8 * i));
}

static double get_f64(const uint8_t *at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; i++) v |= (uint64_t)at[i] << (8 * i);
  double d;
  memcpy(&d, &v, sizeof d);
  return d;
}

// The doubles in file order, from offset 12.
static void fields(PreviewRasterRef *r, double *out[9]) {
  double *list[9] = {&r->west,         &r->south, &r->east, &r->north, &r->window_west,
                     &r->window_north, &r->step,  &r->low,  &r->high};
  memcpy(out, list, sizeof list);
}

void preview_raster_ref_encode(const PreviewRasterRef *ref, uint8_t bytes[PREVIEW_REF_BYTES]) {
  PreviewRasterRef copy = *ref;
  double *f[9];
  fields(&copy, f);
  memcpy(bytes, ref_magic, sizeof ref_magic);
  put_u32(bytes + 8, PREVIEW_REF_VERSION);
  for (int i = 0; i < 9; i++) put_f64(bytes + 12 + 8 * i, *f[i]);
  put_u32(bytes + 84, ref->image_check);
  put_u32(bytes + 88, crc32_of(bytes, 88));
}

int preview_raster_ref_decode(const uint8_t *bytes, size_t size, PreviewRasterRef *ref) {
  if (bytes == nullptr || size != PREVIEW_REF_BYTES) return PREVIEW_REF_BAD_SIZE;
  if (memcmp(bytes, ref_magic, sizeof ref_magic) != 0) return PREVIEW_REF_BAD_MAGIC;
  if (get_u32(bytes + 8) != PREVIEW_REF_VERSION) return PREVIEW_REF_BAD_VERSION;
  if (get_u32(bytes + 88) != crc32_of(bytes, 88)) return PREVIEW_REF_BAD_CHECKSUM;
  PreviewRasterRef r;
  double *f[9];
  fields(&r, f);
  for (int i = 0; i < 9; i++) *f[i] = get_f64(bytes + 12 + 8 * i);
  r.image_check = get_u32(bytes + 84);
  if (!sound(&r)) return PREVIEW_REF_BAD_VALUES;
  *ref = r;
  return PREVIEW_REF_OK;
}

const char *preview_raster_ref_problem(int code) {
  switch (code) {
    case PREVIEW_REF_OK:
      return "it is sound";
    case PREVIEW_REF_BAD_SIZE:
      return "it is not 92 bytes long";
    case PREVIEW_REF_BAD_MAGIC:
      return "it is not a preview geo-reference";
    case PREVIEW_REF_BAD_VERSION:
      return "it is of a version this program does not know";
    case PREVIEW_REF_BAD_CHECKSUM:
      return "its check sum is wrong (the file is damaged)";
    case PREVIEW_REF_OTHER_IMAGE:
      return "it belongs to another image (copy both files together)";
    default:
      return "its extent, window or heights are impossible";
  }
}

/* ---- Classes ----------------------------------------------------------------------------- */

// One home for the rule, inlined into both entry points: the row form runs over every pixel
// of a map. The factor is taken once, so that a pixel costs a product, not a quotient.
static inline uint8_t class_of(double metres, double lo, double per_metre) {
  if (metres < 0.0) return 1;
  if (!(per_metre > 0.0)) return 2;
  const double q = floor((metres - lo) * per_metre);
  if (q <= 0.0) return 2;
  if (q >= 253.0) return PREVIEW_RASTER_MAX_CLASS;
  return (uint8_t)(2 + (int)q);
}

static double low_of(const PreviewRasterRef *ref) {
  return ref->low > 0.0 ? ref->low : 0.0;
}

// Classes per metre above lo; 0 (all in class 2) when the range above zero is empty. An
// infinite factor (a range too small for double) is the empty range too.
static double per_metre_of(const PreviewRasterRef *ref, double lo) {
  const double span = ref->high - lo;
  if (!(span > 0.0)) return 0.0;
  const double k = 254.0 / span;
  return isfinite(k) ? k : 0.0;
}

uint8_t preview_raster_class(const PreviewRasterRef *ref, int has_data, double metres) {
  if (!has_data || isnan(metres)) return 0;
  const double lo = low_of(ref);
  return class_of(metres, lo, per_metre_of(ref, lo));
}

void preview_raster_classes(const PreviewRasterRef *ref, const float *metres, uint8_t *out,
                            size_t n) {
  const double lo = low_of(ref), per_metre = per_metre_of(ref, lo);
  for (size_t i = 0; i < n; i++)
    if (!isnan(metres[i])) out[i] = class_of(metres[i], lo, per_metre);
}
