// Any bytes as a raster preview's sidecar: no crash, no read past the input; whatever is taken
// is sound (the window holds the extent, the geo-reference runs both ways) and encodes back to
// the very same bytes.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "formats/preview_raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A copy of exactly the given size, so that the sanitizer sees any read past it.
  uint8_t *bytes = static_cast<uint8_t *>(malloc(size ? size : 1));
  if (size) memcpy(bytes, data, size);
  PreviewRasterRef ref;
  memset(&ref, 0xA5, sizeof ref);
  const int code = preview_raster_ref_decode(bytes, size, &ref);
  if (code == PREVIEW_REF_OK) {
    uint8_t again[PREVIEW_REF_BYTES];
    preview_raster_ref_encode(&ref, again);
    if (memcmp(again, bytes, PREVIEW_REF_BYTES) != 0) abort();
    const double col = preview_raster_lon_to_col(&ref, ref.west);
    const double row = preview_raster_lat_to_row(&ref, ref.north);
    if (!isfinite(col) || !isfinite(row) || col < -1e-6 || row < -1e-6) abort();
    if (preview_raster_lon_to_col(&ref, ref.east) > PREVIEW_SIDE + 1e-6) abort();
    for (double metres : {-1.0, 0.0, ref.low, ref.high, 1e300}) {
      uint8_t c = preview_raster_class(&ref, 1, metres);
      if (c < 1) abort();
    }
  } else if (preview_raster_ref_problem(code) == nullptr) {
    abort();
  }
  free(bytes);
  return 0;
}
