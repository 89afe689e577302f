// Any bytes as a raster preview's sidecar: no crash, no read past the input; whatever is taken
// is sound (the window holds the extent, the geo-reference runs both ways) and encodes back to
// the very same bytes. Inputs whose first byte is odd are sealed with a right check sum first,
// so that the checks behind it see arbitrary values too.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <initializer_list>

#include "formats/preview_raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const bool seal = (data[0] & 1) != 0;
  data++;
  size--;
  // A copy of exactly the bytes decoded, so that the sanitizer sees any read past them.
  const size_t n = seal ? PREVIEW_REF_BYTES : size;
  uint8_t *bytes = static_cast<uint8_t *>(calloc(n ? n : 1, 1));
  memcpy(bytes, data, size < n ? size : n);
  if (seal) {
    if (size >= 12) memcpy(bytes, "OROGREF\n\x01\0\0\0", 12);
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, bytes, 88));
    for (int k = 0; k < 4; k++) bytes[88 + k] = static_cast<uint8_t>(crc >> (8 * k));
  }
  PreviewRasterRef ref;
  memset(&ref, 0xA5, sizeof ref);
  const int code = preview_raster_ref_decode(bytes, n, &ref);
  if (code == PREVIEW_REF_OK) {
    uint8_t again[PREVIEW_REF_BYTES];
    preview_raster_ref_encode(&ref, again);
    if (memcmp(again, bytes, PREVIEW_REF_BYTES) != 0) abort();
    const double col = preview_raster_lon_to_col(&ref, ref.west);
    const double row = preview_raster_lat_to_row(&ref, ref.north);
    if (!isfinite(col) || !isfinite(row) || col < -1e-6 || row < -1e-6) abort();
    if (preview_raster_lon_to_col(&ref, ref.east) > PREVIEW_SIDE + 1e-6) abort();
    if (preview_raster_lat_to_row(&ref, ref.south) > PREVIEW_SIDE + 1e-6) abort();
    for (double metres : {-1.0, 0.0, ref.low, ref.high, 1e300})
      if (preview_raster_class(&ref, 1, metres) < 1) abort();
  } else if (preview_raster_ref_problem(code) == nullptr) {
    abort();
  }
  free(bytes);
  return 0;
}
