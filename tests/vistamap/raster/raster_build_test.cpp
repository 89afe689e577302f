// The GDAL raster preview built from rasters written here: the window and the overview level
// it reads, NoData and NaN, rasters it must skip, a projected raster against gdalwarp's own
// warp of it, and the two files a build saves.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <atomic>

#include "../support.h"
#include "raster_files.h"
#include "vistamap/RasterPreview.h"

using namespace vmtest;
using namespace rastertest;

namespace {

std::vector<uint8_t> new_image() {
  return std::vector<uint8_t>(PREVIEW_BYTES, 0);
}

int pixel(const std::vector<uint8_t> &image, const PreviewRasterRef &ref, double lon, double lat) {
  const long col = static_cast<long>(floor(preview_raster_lon_to_col(&ref, lon)));
  const long row = static_cast<long>(floor(preview_raster_lat_to_row(&ref, lat)));
  return image[static_cast<size_t>(preview_offset(row, col))];
}

// A 1-degree tile of 1200 x 1200 at 7..8 E, 46..47 N whose levels differ (100 at full
// resolution, 500 in its 2x overview, 900 in its 4x), and far east of it a Float32 tile of
// 10 x 10 at 17.9..18 E, 46.9..47 N: -5 in its first row, one NaN, one NoData, else 0. The
// data set is 11 degrees wide, so the big tile spans about 373 preview pixels: its 600-pixel
// overview is the coarsest still as fine, and the only one whose samples may reach the map.
void write_two_tiles(const std::string &folder) {
  RasterRecipe big;
  big.cols = big.rows = 1200;
  const double gt_big[6] = {7.0, 1.0 / 1200, 0, 47.0, 0, -1.0 / 1200};
  memcpy(big.gt, gt_big, sizeof gt_big);
  big.value = [](int, int) { return 100.0; };
  big.overviews = {2, 4};
  big.overview_value = [](int level, int, int) { return level == 0 ? 500.0 : 900.0; };
  big.has_nodata = true;
  big.nodata = -32768;
  write_raster(folder + "/alps/big.tif", big);

  RasterRecipe small;
  small.cols = small.rows = 10;
  const double gt_small[6] = {17.9, 0.01, 0, 47.0, 0, -0.01};
  memcpy(small.gt, gt_small, sizeof gt_small);
  small.type = GDT_Float32;
  small.has_nodata = true;
  small.nodata = -9999;
  small.value = [](int x, int y) {
    if (y == 0) return -5.0;
    if (x == 3 && y == 5) return static_cast<double>(NAN);
    if (x == 6 && y == 5) return -9999.0;
    return 0.0;
  };
  write_raster(folder + "/East.TIF", small);
}

TEST(RasterPreview, WindowOverviewAndClassesOfAGeographicPair) {
  TempDir dir;
  make_dirs(dir.path() + "/data/alps");
  write_two_tiles(dir.path() + "/data");
  std::vector<uint8_t> image = new_image();
  RasterPreviewResult r = BuildRasterPreview(dir.path() + "/data", image.data(), {});
  ASSERT_TRUE(r.made) << r.nothing;
  EXPECT_EQ(r.rasters, 2);
  EXPECT_TRUE(r.warnings.empty());

  /* --- The window: 11 degrees square, centred on 7..18 E, 46..47 N --- */
  EXPECT_DOUBLE_EQ(r.ref.west, 7.0);
  EXPECT_DOUBLE_EQ(r.ref.east, 18.0);
  EXPECT_DOUBLE_EQ(r.ref.south, 46.0);
  EXPECT_DOUBLE_EQ(r.ref.north, 47.0);
  EXPECT_DOUBLE_EQ(r.ref.step * 4096, 11.0);
  EXPECT_DOUBLE_EQ(r.ref.window_west, 7.0);
  EXPECT_DOUBLE_EQ(r.ref.window_north, 52.0);

  /* --- The heights of the 2x overview only, and the small tile's -5 --- */
  EXPECT_EQ(r.ref.low, -5.0);
  EXPECT_EQ(r.ref.high, 500.0);
  EXPECT_EQ(pixel(image, r.ref, 7.5, 46.5), 255);    // 500 m: the top class
  EXPECT_EQ(pixel(image, r.ref, 17.95, 46.995), 1);  // below zero
  EXPECT_EQ(pixel(image, r.ref, 17.95, 46.905), 2);  // 0 m

  /* --- NaN and NoData leave class 0, and so does everything outside both tiles --- */
  EXPECT_EQ(pixel(image, r.ref, 17.935, 46.945), 0);
  EXPECT_EQ(pixel(image, r.ref, 17.965, 46.945), 0);
  EXPECT_EQ(pixel(image, r.ref, 12.0, 46.5), 0);
  EXPECT_EQ(image[0], 0);
  EXPECT_EQ(image[PREVIEW_BYTES - 1], 0);
  // Rows above and below the data set are empty; the big tile fills its square.
  long filled = 0;
  for (uint8_t v : image) filled += v != 0;
  const double side = 1.0 / r.ref.step;  // pixels a degree
  EXPECT_NEAR(filled, side * side + (0.1 * side) * (0.1 * side), 4 * side);

  /* --- The same image on any number of threads --- */
  for (int threads : {1, 3}) {
    std::vector<uint8_t> again = new_image();
    RasterPreviewOptions options;
    options.threads = threads;
    RasterPreviewResult r2 = BuildRasterPreview(dir.path() + "/data", again.data(), options);
    EXPECT_TRUE(again == image) << threads << " threads";
    EXPECT_EQ(r2.ref.image_check, r.ref.image_check);
    EXPECT_EQ(r2.ref.low, r.ref.low);
  }
}

// A raster far finer than the map and without overviews is decimated as it is read (never
// held whole): a pattern of 0.1-degree squares comes out square for square.
TEST(RasterPreview, AFineRasterWithoutOverviewsIsDecimatedAsItIsRead) {
  TempDir dir;
  make_dirs(dir.path() + "/data");
  RasterRecipe fine;
  fine.cols = fine.rows = 2000;
  const double gt[6] = {7.0, 1.0 / 2000, 0, 47.0, 0, -1.0 / 2000};
  memcpy(fine.gt, gt, sizeof gt);
  fine.value = [](int x, int y) { return 100.0 * (x / 200) + 10.0 * (y / 200); };
  write_raster(dir.path() + "/data/fine.tif", fine);
  RasterRecipe far;  // 11 degrees east: the fine raster spans about 373 map pixels
  far.cols = far.rows = 2;
  const double gt_far[6] = {17.9, 0.05, 0, 47.0, 0, -0.05};
  memcpy(far.gt, gt_far, sizeof gt_far);
  far.value = [](int, int) { return 0.0; };
  write_raster(dir.path() + "/data/far.tif", far);

  std::vector<uint8_t> image = new_image();
  RasterPreviewResult r = BuildRasterPreview(dir.path() + "/data", image.data(), {});
  ASSERT_TRUE(r.made) << r.nothing;
  EXPECT_EQ(r.ref.high, 990.0);
  for (int i = 0; i < 10; i++) {
    for (int j = 0; j < 10; j++) {
      const double lon = 7.05 + 0.1 * i, lat = 46.95 - 0.1 * j;
      ASSERT_EQ(pixel(image, r.ref, lon, lat),
                preview_raster_class(&r.ref, 1, 100.0 * i + 10.0 * j))
          << lon << " " << lat;
    }
  }
}

// A UTM raster, warped into the preview's window by gdalwarp, nearest sample: the same class
// in every pixel but a thin seam where the lattice's straight lines and the exact transform
// fall on either side of a sample edge.
TEST(RasterPreview, ProjectedRasterLiesWhereGdalwarpPutsIt) {
  TempDir dir;
  make_dirs(dir.path() + "/data");
  RasterRecipe utm;
  utm.cols = 300;
  utm.rows = 200;
  const double gt[6] = {400000, 200, 0, 5200000, 0, -200};
  memcpy(utm.gt, gt, sizeof gt);
  utm.epsg = 32632;
  // Steps of 40 m every 10 samples east and 25 m every 10 samples south: an edge to see
  // every 10 samples either way.
  utm.value = [](int x, int y) { return (x / 10) * 40.0 + (y / 10) * 25.0; };
  write_raster(dir.path() + "/data/utm.tif", utm);

  std::vector<uint8_t> image = new_image();
  RasterPreviewResult r = BuildRasterPreview(dir.path() + "/data", image.data(), {});
  ASSERT_TRUE(r.made) << r.nothing;

  const std::string warped = dir.path() + "/warped.tif";
  char command[1024];
  snprintf(command, sizeof command,
           "gdalwarp -q -t_srs EPSG:4326 -r near -ovr NONE -te %.17g %.17g %.17g %.17g -ts 4096 "
           "4096 -dstnodata -32768 -ot Float32 '%s' '%s'",
           r.ref.window_west, r.ref.window_north - 4096 * r.ref.step,
           r.ref.window_west + 4096 * r.ref.step, r.ref.window_north,
           (dir.path() + "/data/utm.tif").c_str(), warped.c_str());
  test_support::ProcessResult warp = run_process(command);
  ASSERT_EQ(warp.status, 0) << warp.err;

  GDALDatasetH ds = GDALOpen(warped.c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  std::vector<float> theirs(static_cast<size_t>(PREVIEW_BYTES));
  ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 4096, 4096, theirs.data(), 4096,
                         4096, GDT_Float32, 0, 0),
            CE_None);
  GDALClose(ds);

  long both = 0, differ = 0, only_one = 0;
  for (size_t i = 0; i < theirs.size(); i++) {
    const bool they = theirs[i] != -32768.0f;
    const bool we = image[i] != 0;
    if (they != we) {
      ++only_one;
    } else if (they) {
      ++both;
      differ += image[i] != preview_raster_class(&r.ref, 1, theirs[i]);
    }
  }
  ASSERT_GT(both, 1000000);  // the raster fills the window one way
  EXPECT_LT(differ, both / 100) << "of " << both;
  RecordProperty("differ", static_cast<int>(differ));
  RecordProperty("only_one", static_cast<int>(only_one));
  EXPECT_LT(only_one, both / 100) << "of " << both;
}

// Across 180 degrees: a UTM zone 60 raster at the equator whose edges come out on both sides
// of the meridian, and a raster in longitudes past 180: the data set's extent runs on east of
// 180 instead of wrapping round the globe, and the map shows both where they are.
TEST(RasterPreview, ADataSetAcross180KeepsItsPlace) {
  TempDir dir;
  make_dirs(dir.path() + "/data");
  RasterRecipe utm;
  utm.cols = 200;
  utm.rows = 100;
  const double gt_utm[6] = {750000, 1000, 0, 50000, 0, -1000};  // about 179.2 to 181.0 E
  memcpy(utm.gt, gt_utm, sizeof gt_utm);
  utm.epsg = 32660;
  utm.value = [](int, int) { return 300.0; };
  write_raster(dir.path() + "/data/a_utm.tif", utm);
  RasterRecipe east;
  east.cols = east.rows = 50;
  const double gt_east[6] = {180.5, 0.01, 0, -1.0, 0, -0.01};  // 180.5 to 181 "E"
  memcpy(east.gt, gt_east, sizeof gt_east);
  east.value = [](int, int) { return 600.0; };
  write_raster(dir.path() + "/data/b_east.tif", east);

  std::vector<uint8_t> image = new_image();
  RasterPreviewResult r = BuildRasterPreview(dir.path() + "/data", image.data(), {});
  ASSERT_TRUE(r.made) << r.nothing;
  EXPECT_EQ(r.rasters, 2);
  EXPECT_NEAR(r.ref.west, 177.0 + 2.25, 0.1);  // 250 km west of the zone's 177 E
  EXPECT_GE(r.ref.east, 181.0);  // the east raster's edge, or the zone's a little beyond
  EXPECT_LT(r.ref.east, 181.1);
  EXPECT_LT(r.ref.step * 4096, 3.0);
  EXPECT_EQ(pixel(image, r.ref, 179.5, 0.2), preview_raster_class(&r.ref, 1, 300.0));
  EXPECT_EQ(pixel(image, r.ref, 180.2, 0.2), preview_raster_class(&r.ref, 1, 300.0));
  EXPECT_EQ(pixel(image, r.ref, 180.75, -1.25), 255);
}

// A polar stereographic raster round the South Pole reaches -90 all the way round, and a whole
// globe in longitude and latitude stays -180..180 (not moved east of 180).
TEST(RasterPreview, APoleInsideARasterAndTheWholeGlobe) {
  TempDir dir;
  make_dirs(dir.path() + "/pole");
  RasterRecipe polar;
  polar.cols = polar.rows = 200;
  const double gt[6] = {-1000000, 10000, 0, 1000000, 0, -10000};  // 1000 km round the pole
  memcpy(polar.gt, gt, sizeof gt);
  polar.epsg = 3031;
  polar.value = [](int, int) { return 2000.0; };
  write_raster(dir.path() + "/pole/antarctic.tif", polar);
  std::vector<uint8_t> image = new_image();
  RasterPreviewResult r = BuildRasterPreview(dir.path() + "/pole", image.data(), {});
  ASSERT_TRUE(r.made) << r.nothing;
  EXPECT_EQ(r.ref.south, -90.0);
  EXPECT_EQ(r.ref.west, -180.0);
  EXPECT_EQ(r.ref.east, 180.0);
  EXPECT_NEAR(r.ref.north, -77.0, 0.5);  // its corners, 1414 km from the pole
  for (double lon : {-170.0, -45.0, 0.0, 100.0})
    EXPECT_EQ(pixel(image, r.ref, lon, -88.0), 2) << lon;  // one height: the bottom class

  make_dirs(dir.path() + "/globe");
  RasterRecipe globe;
  globe.cols = 360;
  globe.rows = 180;
  const double gt_globe[6] = {-180, 1, 0, 90, 0, -1};
  memcpy(globe.gt, gt_globe, sizeof gt_globe);
  globe.value = [](int x, int) { return x < 180 ? 10.0 : 20.0; };
  write_raster(dir.path() + "/globe/world.tif", globe);
  r = BuildRasterPreview(dir.path() + "/globe", image.data(), {});
  ASSERT_TRUE(r.made) << r.nothing;
  EXPECT_EQ(r.ref.west, -180.0);
  EXPECT_EQ(r.ref.east, 180.0);
  EXPECT_EQ(pixel(image, r.ref, -100.0, 10.0), 2);
  EXPECT_EQ(pixel(image, r.ref, 100.0, 10.0), 255);
}

// Nothing but files that are not elevation rasters: each is named with its reason, nothing is
// made; beside a good raster they are skipped the same way and the good one makes the map.
TEST(RasterPreview, FilesThatAreNotElevationAreSkippedByName) {
  TempDir dir;
  const std::string data = dir.path() + "/data";
  make_dirs(data + "/deep/er");
  write_file(data + "/broken.tif", std::string("II*\0garbage garbage", 19));
  write_rgb(data + "/deep/texture.tif");
  RasterRecipe plain;
  plain.cols = plain.rows = 4;
  plain.geo_reference = false;
  plain.epsg = 0;
  plain.value = [](int, int) { return 1.0; };
  write_raster(data + "/deep/er/nowhere.tif", plain);
  write_file(data + "/notes.txt", "not a raster");
  write_file(data + "/big.tif.aux.xml", "<PAMDataset/>");

  std::vector<uint8_t> image = new_image();
  RasterPreviewResult r = BuildRasterPreview(data, image.data(), {});
  EXPECT_FALSE(r.made);
  EXPECT_NE(r.nothing.find(data), std::string::npos) << r.nothing;
  EXPECT_NE(r.nothing.find("(3 files looked at: .tif)"), std::string::npos) << r.nothing;
  ASSERT_EQ(r.warnings.size(), 3u);
  EXPECT_NE(r.warnings[0].find("broken.tif"), std::string::npos) << r.warnings[0];
  // In the byte order of their paths.
  EXPECT_NE(r.warnings[1].find("er/nowhere.tif: skipped, it has no geo-reference"),
            std::string::npos)
      << r.warnings[1];
  EXPECT_NE(r.warnings[2].find("texture.tif: skipped, it has 3 bands"), std::string::npos)
      << r.warnings[2];

  RasterRecipe good;
  good.cols = good.rows = 20;
  const double gt[6] = {-10.0, 0.05, 0, 60.0, 0, -0.05};
  memcpy(good.gt, gt, sizeof gt);
  good.value = [](int x, int) { return 10.0 * x; };
  write_raster(data + "/good.tif", good);
  r = BuildRasterPreview(data, image.data(), {});
  EXPECT_TRUE(r.made);
  EXPECT_EQ(r.rasters, 1);
  EXPECT_EQ(r.warnings.size(), 3u);

  // An empty folder says so, and a stop asked for before the start ends the build at once.
  make_dirs(dir.path() + "/empty");
  r = BuildRasterPreview(dir.path() + "/empty", image.data(), {});
  EXPECT_FALSE(r.made);
  EXPECT_NE(r.nothing.find("holds no file but sidecars"), std::string::npos) << r.nothing;
  std::atomic<bool> stop{true};
  RasterPreviewOptions options;
  options.stop = &stop;
  r = BuildRasterPreview(data, image.data(), options);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.made);
}

// Through the window: "GDAL RASTER" names the file, Make saves it and its geo-reference, and a
// build that finds nothing keeps both files as they were.
TEST(RasterPreview, MakeSavesTheImageAndItsGeoReference) {
  TempDir dir;
  make_dirs(dir.path() + "/data/alps");
  write_two_tiles(dir.path() + "/data");
  Session s;
  forms::Type(*s.form->edtDEM, dir.path() + "/data");
  forms::Click(*s.form->RadioGDAL);
  EXPECT_EQ(s.form->edtPreview->Text().substr(s.form->edtPreview->Text().rfind('/') + 1),
            "DEMPrev_GDAL.raw");
  const std::string out = dir.path() + "/DEMPrev_GDAL.raw";
  s.choose_output(out);
  write_file(dir.path() + "/DEMPrev_GDAL.ref", "stale");
  s.make();
  ASSERT_FALSE(s.closing().empty());
  EXPECT_EQ(s.closing().back().text, "Completed.");

  std::vector<uint8_t> image = new_image();
  RasterPreviewResult r = BuildRasterPreview(dir.path() + "/data", image.data(), {});
  EXPECT_TRUE(read_bytes(out) == image);
  std::vector<uint8_t> ref_bytes = read_bytes(dir.path() + "/DEMPrev_GDAL.ref");
  PreviewRasterRef ref{};
  ASSERT_EQ(preview_raster_ref_decode(ref_bytes.data(), ref_bytes.size(), &ref), PREVIEW_REF_OK);
  EXPECT_EQ(ref.window_west, r.ref.window_west);
  EXPECT_EQ(ref.window_north, r.ref.window_north);
  EXPECT_EQ(ref.step, r.ref.step);
  EXPECT_EQ(ref.high, r.ref.high);
  EXPECT_EQ(ref.image_check, preview_raster_image_check(image.data()));

  // Another name for the image, its sidecar beside it under the same stem.
  EXPECT_EQ(RasterPreviewRefPathOf("/a/b.c/map.raw"), "/a/b.c/map.ref");
  EXPECT_EQ(RasterPreviewRefPathOf("/a/b.c/map"), "/a/b.c/map.ref");
  EXPECT_EQ(RasterPreviewRefPathOf("/a/.raw"), "/a/.raw.ref");

  make_dirs(dir.path() + "/nothing");
  forms::Type(*s.form->edtDEM, dir.path() + "/nothing");
  s.make();
  EXPECT_EQ(s.closing().back().type, forms::TMsgDlgType::mtWarning);
  EXPECT_TRUE(read_bytes(out) == image);
  EXPECT_TRUE(read_bytes(dir.path() + "/DEMPrev_GDAL.ref") == ref_bytes);
}

}  // namespace
