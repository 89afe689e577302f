// Small elevation rasters written through GDAL's own drivers for the preview builder's tests:
// any size, coordinate system, sample type, NoData, and overviews whose samples differ from the
// raster's (so a test sees which level was read).
#ifndef TESTS_VISTAMAP_RASTER_RASTER_FILES_H
#define TESTS_VISTAMAP_RASTER_RASTER_FILES_H

#include <gdal.h>
#include <ogr_srs_api.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

namespace rastertest {

struct RasterRecipe {
  int cols = 0, rows = 0;
  double gt[6] = {0, 1, 0, 0, 0, -1};
  int epsg = 4326;  // 0: no coordinate system
  bool geo_reference = true;
  GDALDataType type = GDT_Int16;
  bool has_nodata = false;
  double nodata = 0;
  std::function<double(int col, int row)> value;
  // Overview factors, and each level's samples (by level index; null keeps GDAL's averages).
  std::vector<int> overviews;
  std::function<double(int level, int col, int row)> overview_value;
  const char *driver = "GTiff";
};

inline void write_band(GDALRasterBandH band, const std::function<double(int, int)> &value) {
  const int w = GDALGetRasterBandXSize(band), h = GDALGetRasterBandYSize(band);
  std::vector<double> row(static_cast<size_t>(w));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) row[static_cast<size_t>(x)] = value(x, y);
    if (GDALRasterIO(band, GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Float64, 0, 0) != CE_None)
      abort();
  }
}

inline void write_raster(const std::string &path, const RasterRecipe &recipe) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName(recipe.driver);
  const char *options[] = {"TILED=YES", "COMPRESS=DEFLATE", nullptr};
  const bool tiff = std::string(recipe.driver) == "GTiff";
  GDALDatasetH ds = GDALCreate(driver, path.c_str(), recipe.cols, recipe.rows, 1, recipe.type,
                               tiff ? const_cast<char **>(options) : nullptr);
  if (ds == nullptr) abort();
  if (recipe.geo_reference) GDALSetGeoTransform(ds, const_cast<double *>(recipe.gt));
  if (recipe.epsg != 0) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, recipe.epsg);
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
  }
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  if (recipe.has_nodata) GDALSetRasterNoDataValue(band, recipe.nodata);
  write_band(band, recipe.value);
  if (!recipe.overviews.empty()) {
    if (GDALBuildOverviews(ds, "NEAREST", static_cast<int>(recipe.overviews.size()),
                           const_cast<int *>(recipe.overviews.data()), 0, nullptr, nullptr,
                           nullptr) != CE_None)
      abort();
    if (recipe.overview_value)
      for (int level = 0; level < GDALGetOverviewCount(band); level++)
        write_band(GDALGetOverview(band, level),
                   [&](int x, int y) { return recipe.overview_value(level, x, y); });
  }
  GDALClose(ds);
}

// An image of three bands, as the texture a mesh run writes: not elevation.
inline void write_rgb(const std::string &path) {
  GDALAllRegister();
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 8, 8, 3, GDT_Byte, nullptr);
  double gt[6] = {0, 1, 0, 8, 0, -1};
  GDALSetGeoTransform(ds, gt);
  GDALClose(ds);
}

}  // namespace rastertest

#endif
