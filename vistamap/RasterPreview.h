/*
 * RasterPreview.h - the preview map of every elevation raster GDAL reads below a folder.
 *
 * What it reads: every file below the folder, at any depth (directory links are not followed),
 * that GDAL opens as a raster of exactly one band of a real numeric type, with a
 * geo-transform and a coordinate system. Sidecars (.aux.xml, .ovr, .msk, world files, .prj,
 * .hdr, .xml) are not tried; a file GDAL refuses, an image of several bands, a raster without
 * a geo-reference or whose position cannot be turned into WGS 84 is skipped with a warning
 * that names it. Files are taken in the byte order of their paths, so that where two rasters
 * overlap the later one's samples are the ones shown, whatever the system's listing order.
 *
 * How it reads: the extent of each raster in WGS 84 longitude and latitude (its edges
 * transformed) gives the data set's extent, and with it the preview's window
 * (formats/preview_raster.h). Each raster is then read once, whole, through GDALRasterIO into
 * a buffer about as fine as the preview's pixels over it, from its coarsest overview that is
 * still at least that fine (the full raster when none is); each preview pixel whose centre
 * falls on the raster takes the buffer sample under it (its centre turned into the raster's
 * coordinates exactly every 16 pixels, linearly between). Samples are NoData- and NaN-free,
 * scale and offset applied, feet turned into metres. Rasters are read on worker threads,
 * each with its own handle; the image does not depend on their number.
 *
 * The classes stretch over the lowest and highest valid sample that reached the map.
 *
 *   RasterPreviewResult r = BuildRasterPreview(folder, image, options);
 *   if (r.made) write image and preview_raster_ref_encode(&r.ref, ...);
 */
#ifndef VISTAMAP_RASTERPREVIEW_H
#define VISTAMAP_RASTERPREVIEW_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "formats/preview_raster.h"

struct RasterPreviewOptions {
  int threads = 0;                          // 0: one a core, at most 8
  const std::atomic<bool> *stop = nullptr;  // checked between rasters and between reads
  std::function<void(int done, int total)> on_progress;  // on the calling thread
  std::function<void()> pump;  // called on the calling thread while the workers read
};

struct RasterPreviewResult {
  bool made = false;                  // true: image and ref hold a preview
  bool stopped = false;               // *stop was seen
  int rasters = 0;                    // rasters on the map
  PreviewRasterRef ref{};             // its geo-reference and height range
  std::vector<std::string> warnings;  // one line per file skipped
  std::string nothing;                // why nothing was made, when made is false and not stopped
};

// Draws the rasters below folder into image, PREVIEW_BYTES bytes that must come zeroed (as
// calloc gives them: only pixels with data are written, so the pages of empty rows are never
// touched). Throws nothing; everything that goes wrong is in the result.
RasterPreviewResult BuildRasterPreview(const std::string &folder, uint8_t *image,
                                       const RasterPreviewOptions &options);

#endif
