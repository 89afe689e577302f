// The tools' saves: a write that fails says why, and the earlier file stays whole.
#include "tools/save_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/limits.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes the save object through a commit that fails, a save abandoned without a commit, and an
// open that fails. Data goes through open, write and commit, and the reason for a failure comes
// back in the error string, led by the path. After each save that did not complete, the earlier
// file must still read whole.
TEST(SaveFile, AFailedWriteSaysWhyAndKeepsTheEarlierFile) {
  test_support::TempDir dir;
  const std::string path = dir.file("tile.DEM");
  std::ofstream(path) << "earlier";
  const std::string big(100000, 'x');
  std::string error;
  {
    test_support::FileSizeLimit limit(50000);
    sample::SaveFile file;
    ASSERT_TRUE(file.open(path, &error)) << error;
    file.write(big.data(), big.size());
    EXPECT_FALSE(file.commit(&error));
  }
  EXPECT_EQ(error, path + ": cannot write: File too large");
  EXPECT_EQ(test_support::read_file(path), "earlier");
  {
    sample::SaveFile abandoned;
    ASSERT_TRUE(abandoned.open(path, &error));
    abandoned.write("half", 4);
  }
  EXPECT_EQ(test_support::read_file(path), "earlier");
  // One entry means that neither the failed save nor the abandoned one left a second file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_FALSE(sample::SaveFile().open(dir.file("missing/x"), &error));
  EXPECT_EQ(error, dir.file("missing/x") + ": cannot create: No such file or directory");
}

}  // namespace
