/*
 * rasters.h - "RasterServices": off-screen RGB pictures a module paints and blits to a panel.
 *
 * A raster is w x h RGB pixels, row 0 at the top, erased to the panel background. Every
 * drawing operation is clipped to the raster; blitPanel copies a box of it into the panel's
 * own image (clipped to the panel) and tells the front the panel changed.
 *
 * A raster created while the current front shows no pixels (Front::shows_pixels) keeps none:
 * its size is known, and drawing into it or blitting it does nothing.
 */
#ifndef MODELER_SERVICES_RASTERS_H
#define MODELER_SERVICES_RASTERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orogena/host/lw_host.h"

struct LWRaster {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w x h x 3, or empty when no pixels are kept
};

namespace modeler {

LWRasterFuncs *raster_services();

// Rasters the module created and has not destroyed yet; the host's end destroys them.
int live_raster_count();
void destroy_all_rasters();

// The RGB colour of a host palette code (LWP_*) or of a small colour index.
void palette_rgb(int color, uint8_t rgb[3]);

// Sets `pixels` RGB pixels of the buffer, resized to fit, to one colour.
void fill_rgb(std::vector<uint8_t> &buffer, size_t pixels, const uint8_t rgb[3]);

// The colour erase paints: the panel background.
void background_rgb(uint8_t rgb[3]);

}  // namespace modeler

#endif
