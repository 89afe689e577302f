// `modeler import --type raster` end to end, on small rasters written as Esri ASCII grids and
// turned into other formats with GDAL's own tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;
using test_support::run_process;
using test_support::TempDir;

// 40 x 20 cells of 0.05 degrees from 8 E 45 N, north row first; heights rise to the east and
// fall to the south, and the corner cell south-west is NoData.
void write_ascii_grid(const std::string &path) {
  std::ofstream f(path);
  f << "ncols 40\nnrows 20\nxllcorner 8\nyllcorner 45\ncellsize 0.05\nNODATA_value -9999\n";
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 40; ++c)
      f << (r == 19 && c == 0 ? -9999 : 100 + 10 * c + 3 * (19 - r)) << ' ';
    f << '\n';
  }
}

class RasterImport : public ::testing::Test {
 protected:
  ProcessResult import(const std::string &dir, const std::string &args) {
    return run_process(modeler_ + " import --type raster --dir '" + dir + "' " + args, out_.path());
  }
  ProcessResult sh(const std::string &command) { return run_process(command, data_.path()); }

  const std::string modeler_ = std::string(TEST_BIN_DIR) + "/modeler";
  TempDir data_{"raster_data"};
  TempDir out_{"raster_out"};
};

// A folder of rasters at any depth, beside what is not elevation: a three-band image (as the
// texture a run writes), a palette image (a shaded relief), their sidecars, a text file. Only
// the elevation counts.
TEST_F(RasterImport, FolderAtAnyDepthImportsItsElevationOnly) {
  fs::create_directories(data_.path() + "/a/b");
  write_ascii_grid(data_.path() + "/a/b/dem.asc");
  ASSERT_EQ(sh("gdal_translate -q -of BMP -ot Byte -a_nodata none -scale 0 500 0 1 -b 1 -b 1 -b 1 "
               "a/b/dem.asc tex.bmp "
               "&& gdal_translate -q -of GIF -ot Byte -a_nodata none -scale 0 500 0 1 a/b/dem.asc "
               "relief.gif")
                .status,
            0);
  std::ofstream(data_.path() + "/notes.txt") << "not a raster\n";
  ProcessResult r =
      import(data_.path(), "--bounds 8.125 45.125 9.875 45.875 --grid 36 16 --save m.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("imported 576 points"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("note:"), std::string::npos) << r.err;  // whole seconds: no rounding
  // The grid's points lie on the samples' centres. The south-west point takes columns 1 and 2
  // of row 17 from the north (the rule cuts toward zero, so the first cell reaches further
  // out): (110 + 120) / 2 + 3 * 2. An image of zeros counted with it would pull it down.
  const std::string obj = test_support::read_file(out_.path() + "/m.obj");
  const size_t v = obj.find("\nv ");
  ASSERT_NE(v, std::string::npos);
  EXPECT_NE(obj.substr(v, obj.find('\n', v + 1) - v).find(" 121 "), std::string::npos)
      << obj.substr(v, 60);
}

TEST_F(RasterImport, SingleFileGeoTiffAndBoundsThatRound) {
  write_ascii_grid(data_.path() + "/dem.asc");
  ASSERT_EQ(sh("gdal_translate -q -a_srs EPSG:4326 -co TILED=YES -co COMPRESS=DEFLATE dem.asc "
               "dem.tif && rm dem.asc")
                .status,
            0);
  ProcessResult r =
      import(data_.path() + "/dem.tif", "--bounds 8.10001 45.1 9.9 45.9 --grid 20 10 --save m.glb");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("note: --bounds rounds to whole seconds: the area is 8.100000 45.100000 "
                       "9.900000 45.900000"),
            std::string::npos)
      << r.err;
  // An odd number of seconds across puts the centre on a half second: said, and shifted.
  r = import(data_.path() + "/dem.tif",
             "--bounds 8.1 45.1 8.5 45.50027777 --grid 20 10 "
             "--save n.glb");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("--bounds rounds"), std::string::npos) << r.err;
}

TEST_F(RasterImport, BadInputIsNamedAndLosesNothing) {
  struct Case {
    const char *name;
    const char *setup;  // shell, in the data folder
    const char *bounds;
    int status;
    const char *said[2];
  } cases[] = {
      {"no raster",
       "echo x > a.txt && echo y > b.prj",
       "8.1 45.1 9 45.9",
       1,
       {"No elevation raster", "holds 2 files, none a raster GDAL reads"}},
      {"outside every raster",
       "mv dem.asc d.asc",
       "20 10 21 11",
       1,
       {"No data !!",
        "The data set covers longitude 8.000000 to 10.000000, latitude 45.000000 "
        "to 46.000000"}},
      {"truncated GeoTIFF beside a good grid",
       "gdal_translate -q -a_srs EPSG:4326 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 "
       "-co COMPRESS=DEFLATE dem.asc bad.tif && truncate -s 900 bad.tif",
       "8.1 45.1 9.9 45.9",
       0,
       {"bad.tif", "imported"}},
      {"no geo-reference",
       "gdal_translate -q -of PNM -ot UInt16 dem.asc plain.pgm && rm -f plain.pgm.aux.xml",
       "8.1 45.1 9.9 45.9",
       0,
       {"Raster skipped: no geo-reference", "plain.pgm"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir{"raster_bad"};
    if (std::string(c.name) != "no raster") write_ascii_grid(dir.path() + "/dem.asc");
    ASSERT_EQ(run_process(c.setup, dir.path()).status, 0);
    std::ofstream(out_.path() + "/m.obj") << "# kept\n";
    ProcessResult r =
        import(dir.path(), std::string("--bounds ") + c.bounds + " --grid 20 10 --save m.obj");
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const char *s : c.said)
      EXPECT_NE((r.err + r.out).find(s), std::string::npos) << s << "\n" << r.err;
    const bool kept = test_support::read_file(out_.path() + "/m.obj") == "# kept\n";
    EXPECT_TRUE(c.status == 0 || kept) << "a failed run wrote over the earlier mesh";
  }
}

TEST_F(RasterImport, BoundsAndCentreExcludeEachOther) {
  ProcessResult r = import(data_.path(),
                           "--bounds 8 45 9 46 --center 8 45 --size 1 1 "
                           "--grid 20 20 --save m.obj");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--bounds replaces --center and --size"), std::string::npos) << r.err;
  r = import(data_.path(), "--bounds 8 46 9 45 --grid 20 20 --save m.obj");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("NORTH must lie north of SOUTH"), std::string::npos) << r.err;
}

// The panel's default area, a raster under it, and Escape held at the reader's first poll:
// the cancel panel asks, and OK stops the run as for the other data types.
TEST_F(RasterImport, EscapeBetweenBlocksCancels) {
  std::ofstream f(data_.path() + "/sendai.asc");
  f << "ncols 200\nnrows 100\nxllcorner 140\nyllcorner 37.5\ncellsize 0.01\n";
  for (int r = 0; r < 100; ++r) {
    for (int c = 0; c < 200; ++c) f << c + r << ' ';
    f << '\n';
  }
  f.close();
  std::ofstream(out_.path() + "/s.txt")
      << "run\nset \"Data Type\" \"GDAL RASTER\"\nset \"Data Directory\" \"" << data_.path()
      << "/\"\nhold-escape 1\npress OK\npress OK\npress OK\n";
  ProcessResult r = run_process(modeler_ + " --batch s.txt", out_.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("info: Cancel OK!!"), std::string::npos) << r.err;
}

// The other data types start without GDAL: the module does not link it, its reader does.
TEST(RasterModule, ModuleDoesNotLinkGdal) {
  const std::string bin = TEST_BIN_DIR;
  ProcessResult module = run_process("ldd '" + bin + "/orogena.so'");
  ASSERT_EQ(module.status, 0);
  EXPECT_EQ(module.out.find("libgdal"), std::string::npos) << module.out;
  ProcessResult reader = run_process("ldd '" + bin + "/orogena_gdal.so'");
  EXPECT_NE(reader.out.find("libgdal"), std::string::npos) << reader.out;
}

// A module without its reader beside it says so when a raster run needs it, and saves nothing.
TEST(RasterModule, MissingReaderIsNamed) {
  const std::string bin = TEST_BIN_DIR;
  TempDir dir{"raster_module"};
  fs::copy_file(bin + "/orogena.so", dir.path() + "/orogena.so");
  fs::copy_file(bin + "/libplatform.so", dir.path() + "/libplatform.so");
  ProcessResult r = run_process("'" + bin +
                                    "/modeler' import --type raster --dir . --bounds 8 45 9 46 "
                                    "--grid 20 20 --module orogena.so --save m.obj",
                                dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Can't Open..."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("orogena_gdal.so"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() + "/m.obj"));
}

}  // namespace
