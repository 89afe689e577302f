// vistamap-batch end to end: the program's forms driven as a user would, on generated data.
#include <gtest/gtest.h>

#include "../support.h"
#include "platform/exit_codes.h"

using namespace vmtest;

namespace {

// Runs the vistamap-batch program through the shell and judges it by its exit status, its printed
// text and the raw image it leaves. Each test builds its input in a temporary folder: elevation
// tiles, mesh files in disc folders, or ISO images of those discs. A finished preview is 4096 by
// 4096 pixels of one byte, 16777216 bytes, stored by rows, so a pixel is read at row * 4096 +
// column. Runs that make nothing must leave the output path as it was, absent or holding an
// earlier file.
struct BatchRun {
  int status;
  std::string out;  // standard output and error together
};

// Single quotes keep an argument such as USGS DEM one word for the shell, so an argument must not
// hold a single quote itself.
BatchRun run_batch(const std::vector<std::string> &args) {
  std::string command = std::string(TEST_BIN_DIR) + "/vistamap-batch";
  for (const std::string &a : args) command += " '" + a + "'";
  const test_support::ProcessResult r = run_process(command + " 2>&1");
  return BatchRun{r.status, r.out};
}

}  // namespace

TEST(VistamapBatch, BuildsAGtopo30PreviewFromTheTilesBelowTheFolder) {
  TempDir dir;
  make_dirs(dir / "tiles/antarctica");
  std::string tile = dir / "tiles/antarctica/w000s60.dem";
  write_file(tile, std::string("\x03\xE8", 2));  // 1000 m at the north-west corner
  // Grows the two bytes with zeros to a whole Antarctic tile, 7200 columns by 3600 rows of 2
  // bytes. Zero height draws as 0, so just the corner sample can show.
  fs::resize_file(tile, 51840000);
  make_dirs(dir / "out");
  BatchRun run =
      run_batch({"--folder", dir / "tiles", "--type", "USGS DEM", "--output", dir / "out/gtopo"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Completed."), std::string::npos) << run.out;
  std::vector<uint8_t> image = read_bytes(dir / "out/gtopo.raw");
  ASSERT_EQ(image.size(), 16777216u);
  EXPECT_EQ(image[2728 * 4096 + 2046], 65);
  size_t nonzero = 0;
  for (uint8_t v : image) nonzero += v != 0;
  EXPECT_EQ(nonzero, 1u);
}

TEST(VistamapBatch, GsiDiscsAreAnsweredInTurn) {
  TempDir dir;
  // Mesh 5339 lies only in disc 2's ranges.
  make_dirs(dir / "discs/50M2/DATA/5339");
  write_mem(dir / "discs/50M2/DATA/5339/533900.MEM", [](int, int) { return 2000; });
  make_dirs(dir / "discs/50M1/DATA");
  ASSERT_EQ(symlink((dir / "discs/50M1").c_str(), (dir / "drive").c_str()), 0);

  BatchRun run =
      run_batch({"--folder", dir / "drive/DATA", "--type", "GSI MEM", "--output", dir / "gsi.raw",
                 "--cdrom", dir / "drive", "--discs", "cancel,ok:" + dir / "discs/50M2"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Completed."), std::string::npos);
  std::vector<uint8_t> image = read_bytes(dir / "gsi.raw");
  ASSERT_EQ(image.size(), 16777216u);
  EXPECT_EQ(image[1986 * 4096 + 1807], 1 + 17);  // 200 m: the south-west corner of 5339
  EXPECT_EQ(fs::read_symlink(dir / "drive").string(), dir / "discs/50M1")
      << "the user's link points where it did";

  // Every disc skipped: nothing made, and nothing written.
  run = run_batch({"--folder", dir / "drive/DATA", "--type", "GSI MEM", "--output",
                   dir / "none.raw", "--discs", "cancel,cancel,cancel"});
  EXPECT_EQ(run.status, EXIT_NOTHING_MADE) << run.out;
  EXPECT_NE(run.out.find("No mesh file was read"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir / "none.raw"));
}

// Each command line gets its one message, naming what the user typed, and its exit status.
TEST(VistamapBatch, CommandLines) {
  TempDir dir;
  make_dirs(dir / "tiles");
  make_dirs(dir / "empty");
  make_dirs(dir / "gsi/DATA/5339");
  write_file(dir / "tiles/W000S60.DEM", std::string("\x03\xE8", 2));
  write_file(dir / "gsi/DATA/5339/533900.MEM", "x");
  write_file(dir / "a-file", "x");
  write_file(dir / "kept.raw", "kept");
  const std::string tiles = dir / "tiles";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"--help"}, EXIT_DONE, "Exit codes:\n  0  done"},
      {{"--version"}, EXIT_DONE, "vistamap-batch 1."},
      {{"--type", "USGS DEM"}, EXIT_USAGE, "--folder is required"},
      {{"--folder"}, EXIT_USAGE, "--folder"},
      {{"--folder", tiles, "--type", "SRTM"}, EXIT_USAGE, "\"SRTM\" is not a data type"},
      {{"--folder", tiles, "--type", "gsi", "--discs", "maybe"}, EXIT_USAGE, "not maybe"},
      {{"--folder", tiles, "--type", "gsi", "--colour", "red"}, EXIT_USAGE, "--colour"},
      {{"--folder", dir / "missing", "--type", "gsi"},
       EXIT_INPUT_ERROR,
       "--folder " + dir / "missing" + ": No such file or directory"},
      {{"--folder", dir / "a-file", "--type", "gsi"}, EXIT_INPUT_ERROR, "not a folder"},
      {{"--folder", tiles, "--type", "gtopo30", "--output", ""},
       EXIT_USAGE,
       "--output: an empty file name"},
      {{"--folder", tiles, "--type", "gtopo30", "--output", dir / "no/such/x.raw"},
       EXIT_OUTPUT_ERROR,
       "--output " + dir / "no/such/x.raw" + ": no folder"},
      {{"--folder", dir / "empty", "--type=usgs dem", "--output=" + dir / "kept.raw"},
       EXIT_NOTHING_MADE,
       "No GTOPO30 tile"},
      {{"--folder", dir / "gsi", "--type", "USGS DEM", "--output", dir / "kept.raw"},
       EXIT_NOTHING_MADE,
       "holds GSI mesh files or disc images: --type \"GSI MEM\"?"},
      {{"--folder", tiles, "--type", "GSI MEM", "--discs", "ok,cancel,cancel", "--output",
        dir / "kept.raw"},
       EXIT_NOTHING_MADE,
       "holds GTOPO30 tiles: --type \"USGS DEM\"?"},
      {{"--folder=" + tiles, "--type", "USGS DEM", "--output", dir / "made", "-q"}, EXIT_DONE, ""},
  };
  for (const Case &c : cases) {
    BatchRun run = run_batch(c.args);
    std::string line = c.args.empty() ? "" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.out;
    if (c.says.empty()) {
      EXPECT_EQ(run.out, "") << "-q: " << line;
    } else {
      EXPECT_NE(run.out.find(c.says), std::string::npos) << line << "\n" << run.out;
    }
  }
  std::vector<uint8_t> kept = read_bytes(dir / "kept.raw");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
  EXPECT_EQ(read_bytes(dir / "made.raw").size(), 16777216u);
}

TEST(VistamapBatch, WritesToTheCurrentFolderByDefault) {
  TempDir dir;
  make_dirs(dir / "tiles");
  make_dirs(dir / "here");
  write_file(dir / "tiles/W000S60.DEM", std::string("\x03\xE8", 2));
  // The second argument is the folder the program runs in. No --output is given, so the default
  // name must land there and not beside the tiles.
  const test_support::ProcessResult r = run_process(
      std::string(TEST_BIN_DIR) + "/vistamap-batch --folder '" + dir / "tiles" + "' --type gtopo30",
      dir / "here");
  EXPECT_EQ(r.status, EXIT_DONE) << r.err;
  EXPECT_EQ(read_bytes(dir / "here/DEMPrev_GTOPO30.raw").size(), 16777216u);
}

// The three discs as ISO 9660 images made here, one of them with lower-case names, give the
// same preview, byte for byte, as the same files in folders.
TEST(VistamapBatch, DiscImagesAndDiscFoldersGiveThePreviewOfTheSameFilesInFolders) {
  if (system("command -v xorriso >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xorriso";
  TempDir dir;
  struct File {
    const char *path;
    int base;
  } files[] = {
      {"50M1/DATA/6545/654500.MEM", 1000},
      {"50M1/DATA/6040/604077.MEM", 3000},
      {"50M2/DATA/5339/533945.MEM", 5000},
      {"50M2/DATA/6040/604000.MEM", 9000},  // taken up on disc 1 already: never read
      {"50M3/data/3624/362400.mem", 7000},
  };
  for (const File &f : files) {
    std::string path = dir / (std::string("discs/") + f.path);
    make_dirs(path.substr(0, path.find_last_of('/')));
    write_mem(path, [&f](int i, int j) { return f.base + quartered(i, j); });
  }
  make_dirs(dir / "isos");
  for (int n = 1; n <= 3; ++n) {
    const std::string label = "50M" + std::to_string(n);
    const std::string image = dir / ("isos/" + std::string(n == 3 ? "third.iso" : label + ".ISO"));
    const test_support::ProcessResult made =
        run_process("xorriso -report_about SORRY -outdev '" + image + "' -volid " + label +
                    " -map '" + dir / ("discs/" + label) + "' / 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
  }
  write_file(dir / "isos/notes.iso", "not an image");

  make_dirs(dir / "discs/empty");
  ASSERT_EQ(symlink((dir / "discs/empty").c_str(), (dir / "drive").c_str()), 0);
  BatchRun folders = run_batch(
      {"--folder", dir / "drive", "--type", "GSI MEM", "--output", dir / "folders.raw", "--cdrom",
       dir / "drive", "--discs",
       "ok:" + dir / "discs/50M1" + ",ok:" + dir / "discs/50M2" + ",ok:" + dir / "discs/50M3"});
  ASSERT_EQ(folders.status, EXIT_DONE) << folders.out;
  BatchRun images =
      run_batch({"--folder", dir / "isos", "--type", "gsi", "--output", dir / "images.raw"});
  ASSERT_EQ(images.status, EXIT_DONE) << images.out;
  // The discs copied into folders named by their labels, below the data folder.
  BatchRun copied =
      run_batch({"--folder", dir / "discs", "--type", "gsi", "--output", dir / "copied.raw"});
  ASSERT_EQ(copied.status, EXIT_DONE) << copied.out;
  EXPECT_TRUE(read_bytes(dir / "copied.raw") == read_bytes(dir / "images.raw"))
      << "the discs in folders give another preview than their images";

  std::vector<uint8_t> from_folders = read_bytes(dir / "folders.raw");
  std::vector<uint8_t> from_images = read_bytes(dir / "images.raw");
  ASSERT_EQ(from_images.size(), 16777216u);
  EXPECT_TRUE(from_images == from_folders) << "the previews differ";
  size_t drawn = 0;
  for (uint8_t v : from_images) drawn += v != 0;
  EXPECT_GT(drawn, 3u * 120 * 120 / 64) << "the files were not all read";
  // The south-west corner of 362400.mem, from the image with lower-case names: 12000 is
  // class 103.
  EXPECT_EQ(from_images[4095 * 4096 + MeshRect(36, 24).x0], 103);
}

// --type raster: the preview and its geo-reference in the current folder by default, the
// extent said, each file left out named; a folder without a raster is "nothing made".
TEST(VistamapBatch, RasterPreviewAndItsGeoReference) {
#ifndef VISTAMAP_WITH_GDAL
  GTEST_SKIP() << "this Vistamap is built without GDAL";
#endif
  TempDir dir;
  make_dirs(dir / "grids");
  make_dirs(dir / "here");
  std::string grid =
      "ncols 4\nnrows 2\nxllcorner -3\nyllcorner 50\ncellsize 0.5\n"
      "NODATA_value -9999\n1 2 3 4\n-9999 -20 30 400\n";
  write_file(dir / "grids/a.asc", grid);
  write_file(dir / "grids/a.prj",
             "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\","
             "6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
             "UNIT[\"degree\",0.0174532925199433]]");
  write_file(dir / "grids/b.tif", "II*\x00 not a tiff at all");
  const test_support::ProcessResult r = run_process(
      std::string(TEST_BIN_DIR) + "/vistamap-batch --folder '" + dir / "grids" + "' --type raster",
      dir / "here");
  EXPECT_EQ(r.status, EXIT_DONE) << r.err;
  EXPECT_EQ(read_bytes(dir / "here/DEMPrev_GDAL.raw").size(), 16777216u);
  EXPECT_EQ(read_bytes(dir / "here/DEMPrev_GDAL.ref").size(), 92u);
  EXPECT_NE(r.err.find("geo-reference: " + dir / "here/DEMPrev_GDAL.ref"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("extent -3.000000 W..E -1.000000, 50.000000 S..N 51.000000 degrees; "
                       "heights -20.00 to 400.00 m"),
            std::string::npos)
      << r.err;
  // Named once, with GDAL's own reason.
  EXPECT_NE(r.err.find("warning: 1 file(s) were not used:\n" + dir / "grids/b.tif: skipped, "
                                                                     "Cannot read TIFF header"),
            std::string::npos)
      << r.err;

  std::remove((dir / "grids/a.asc").c_str());
  BatchRun none = run_batch(
      {"--folder", dir / "grids", "--type", "GDAL RASTER", "--output", dir / "here/other.raw"});
  EXPECT_EQ(none.status, EXIT_NOTHING_MADE) << none.out;
  EXPECT_NE(none.out.find("No elevation raster GDAL reads was found in " + dir / "grids"),
            std::string::npos)
      << none.out;
  EXPECT_FALSE(fs::exists(dir / "here/other.raw"));
  EXPECT_FALSE(fs::exists(dir / "here/other.ref"));
}
