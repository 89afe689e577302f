// `modeler import` end to end: the command and a batch script typed by hand make the same
// mesh from the same tile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tools/gtopo30_writer.h"

namespace {

namespace fs = std::filesystem;

using Result = test_support::ProcessResult;
using test_support::read_file;
using test_support::run_process;
using test_support::TempDir;

/* The Alps-sized tile W020N90 over ridges that run south-west to north-east, with sea in the
 * west of the tile: enough relief that any difference in the area or the grid shows. */
void write_ridged_tile(const std::string &folder) {
  sample::Relief relief;
  relief.cols = 400;  // -20..20 E at 0.1 degree
  // Both end rows count: 40 + 500 x 0.1 = 90.
  relief.rows = 501;  // 40..90 N
  relief.lon0 = -20.0;
  relief.lat0 = 40.0;
  relief.lon_step = relief.lat_step = 0.1;
  // The cast comes before the product, so the multiplication is done in size_t and not in int.
  relief.z.resize(static_cast<size_t>(relief.cols) * relief.rows);
  for (int r = 0; r < relief.rows; ++r)
    for (int c = 0; c < relief.cols; ++c) {
      // Worked out from the index each time, so rounding errors do not add up across the grid.
      double lon = relief.lon0 + c * 0.1, lat = relief.lat0 + r * 0.1;
      // The last term tilts the land up to the east. At 20 W the base is 1500 - 1200 = 300, and
      // ridges of up to 1200 either way dip below zero; at 8.5 E it is 2010, so the imported area
      // stays well above the sea.
      relief.z[static_cast<size_t>(r) * relief.cols + c] = static_cast<float>(
          1500.0 + 1200.0 * std::sin((lon + lat) * 2.0) * std::cos(lat * 3.0) + 60.0 * lon);
    }
  sample::TileSpec tile;
  // A failed ASSERT returns from this helper only. The test is marked as failed, but its caller
  // carries on.
  ASSERT_TRUE(sample::find_gtopo30_tile("W020N90", &tile));
  std::string error;
  ASSERT_TRUE(sample::write_gtopo30_tile(folder, tile, relief, nullptr, &error)) << error;
}

TEST(ImportCommand, MakesTheSameMeshAsTheBatchScriptAUserWouldType) {
  TempDir dir{"import_command"};
  const std::string data = dir.path() + "/tiles";
  fs::create_directories(data);
  write_ridged_tile(data);
  const std::string modeler = std::string(TEST_BIN_DIR) + "/modeler";

  // 8 deg 30' E, 46 deg 18' N, 2 deg by 1 deg 30', 40 x 30 points, quads.
  std::ofstream(dir.path() + "/alps.txt") << "run\n"
                                             "set \"Data Type\" \"USGS DEM\"\n"
                                             "set \"Data Directory\" \""
                                          << data
                                          << "/\"\n"
                                             "set \"Center Longitude\" (deg) 8\n"
                                             "set \"Center Longitude\" (min) 30\n"
                                             "set \"Center Longitude\" (sec) 0\n"
                                             "set \"Center Latitude\" (deg) 46\n"
                                             "set \"Center Latitude\" (min) 18\n"
                                             "set \"Center Latitude\" (sec) 0\n"
                                             "set \"Longitude Width\" (deg) 2\n"
                                             "set \"Latitude Width\" (deg) 1\n"
                                             "set \"Latitude Width\" (min) 30\n"
                                             "set \"Mesh resolution Long.\" 40\n"
                                             "set \"Mesh resolution Long.\" Lat. 30\n"
                                             "press \"Advanced option\"\n"
                                             "set Triangulation 0\n"
                                             "press OK\n"
                                             "press OK\n";
  // The same file name in two folders, so that even the OBJ's mtllib line must agree.
  fs::create_directories(dir.path() + "/batch");
  fs::create_directories(dir.path() + "/import");
  // Runs inside the temporary directory, which is what the relative script and output paths depend
  // on. The stream that wrote the script was a temporary, so the file is already flushed and
  // closed here.
  Result batch = run_process(modeler + " --batch alps.txt --save batch/alps.obj", dir.path());
  ASSERT_EQ(batch.status, 0) << batch.err;

  // The same request in other notations: 8d30mE is 8 deg 30' E, 46.3 is 46 deg 18' because 0.3 x
  // 60 = 18, and 1:30 is 1 deg 30'. Triangulation=0 matches the script's setting, and the single
  // quotes keep the shell from splitting the directory name.
  Result import = run_process(modeler + " import --type gtopo30 --dir '" + data +
                                  "' --center 8d30mE 46.3 --size 2 1:30 --grid 40 30 "
                                  "--option Triangulation=0 --save import/alps.obj",
                              dir.path());
  ASSERT_EQ(import.status, 0) << import.err;
  // One point for each grid position, 40 x 30, so no position was left out for want of data.
  EXPECT_NE(import.out.find("1200 points"), std::string::npos) << import.out;
  EXPECT_NE(import.out.find("1131 polygons"), std::string::npos) << import.out;  // 39 x 29 quads

  for (const char *file : {"alps.obj", "alps.mtl"}) {
    const std::string a = read_file(dir.path() + "/batch/" + file);
    const std::string b = read_file(dir.path() + "/import/" + file);
    // Two empty files would compare equal, so each must first hold some content.
    ASSERT_GT(a.size(), 20u) << file;
    // Compared inside EXPECT_TRUE so that a failure prints the file name and not two whole meshes.
    EXPECT_TRUE(a == b) << file << " differs";
  }
  // Nothing is left of the folder the mesh was staged in.
  int entries = 0;
  for (const auto &e : fs::directory_iterator(dir.path() + "/import")) {
    (void)e;
    ++entries;
  }
  // Just alps.obj and alps.mtl.
  EXPECT_EQ(entries, 2);
}

TEST(ImportCommand, AreaWithoutDataLeavesTheEarlierMeshAlone) {
  TempDir dir{"import_command"};
  const std::string modeler = std::string(TEST_BIN_DIR) + "/modeler";
  // A known text in the target file, so that any overwriting shows in the comparison at the end.
  std::ofstream(dir.path() + "/mesh.obj") << "# an earlier mesh\n";
  // An empty data directory: the module says "No data !!" and makes nothing.
  Result r = run_process(modeler +
                             " import --type gtopo30 --dir . --center 100 30 "
                             "--size 1 1 --grid 20 20 --save mesh.obj",
                         dir.path());
  // Status 1 means that the import ran and made no mesh; a bad argument gives 2, as the next test
  // checks.
  EXPECT_EQ(r.status, 1);
  const std::string err = r.err;
  EXPECT_NE(err.find("No data !!"), std::string::npos) << err;
  EXPECT_NE(err.find("mesh.obj was not written"), std::string::npos) << err;
  EXPECT_EQ(read_file(dir.path() + "/mesh.obj"), "# an earlier mesh\n");
  // The material file that goes with an OBJ must not appear on its own either.
  EXPECT_FALSE(fs::exists(dir.path() + "/mesh.mtl"));
}

// 95N lies beyond the pole, so the command has to refuse it while reading its arguments.
TEST(ImportCommand, BadArgumentFailsBeforeAnythingRuns) {
  TempDir dir{"import_command"};
  const std::string modeler = std::string(TEST_BIN_DIR) + "/modeler";
  Result r = run_process(modeler +
                             " import --type gsi --dir . --center 140 95N --size 1 1 "
                             "--grid 50 50 --save a.obj",
                         dir.path());
  EXPECT_EQ(r.status, 2);
  const std::string err = r.err;
  EXPECT_NE(err.find("--center: latitude '95N'"), std::string::npos) << err;
  // Exactly one newline: the user gets a single line that names the option and the bad value, with
  // no usage text after it.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(fs::exists(dir.path() + "/a.obj"));
}

}  // namespace
