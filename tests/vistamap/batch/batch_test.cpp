// vistamap-batch end to end: the program's forms driven as a user would, on generated data.
#include <gtest/gtest.h>

#include "../support.h"

using namespace vmtest;

namespace {

struct BatchRun {
  int status;
  std::string out;  // standard output and error together
};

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

TEST(VistamapBatch, FailsWhenTheOutputFolderIsMissing) {
  TempDir dir;
  BatchRun run = run_batch(
      {"--folder", dir.path(), "--type", "USGS DEM", "--output", dir / "no/such/folder/x.raw"});
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("error: Cannot create file"), std::string::npos) << run.out;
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

  // Every disc skipped: "Completed." and nothing written.
  run = run_batch({"--folder", dir / "drive/DATA", "--type", "GSI MEM", "--output",
                   dir / "none.raw", "--discs", "cancel,cancel,cancel"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Completed."), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "none.raw"));
}

TEST(VistamapBatch, RefusesABadCommandLine) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--type", "USGS DEM"},
        std::vector<std::string>{"--folder", "/x", "--type", "SRTM"},
        std::vector<std::string>{"--folder", "/x", "--type", "GSI MEM", "--discs", "maybe"},
        std::vector<std::string>{"--folder"}}) {
    BatchRun run = run_batch(args);
    EXPECT_EQ(run.status, 64) << run.out;
    EXPECT_NE(run.out.find("usage:"), std::string::npos);
  }
}
