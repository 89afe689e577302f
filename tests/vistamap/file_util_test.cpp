// Path and number helpers, and the recursive file search.
#include <dirent.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "support.h"
#include "vistamap/FileUtil.h"

using namespace vmtest;

TEST(StripTrailingBackslash, RemovesOneSeparatorOnly) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"", ""},           {"/", ""}, {"/data/", "/data"}, {"/data//", "/data/"},
               {"/data", "/data"}, {"a", "a"}};
  for (const Case &c : cases) EXPECT_EQ(StripTrailingBackslash(c.in), c.out) << c.in;
}

TEST(RoundHalfAway, HalvesGoAwayFromZeroAndOverflowIsAnError) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {{0.0, 0},
               {0.49, 0},
               {0.5, 1},
               {1.5, 2},
               {-0.5, -1},
               {-1.5, -2},
               {-1.49, -1},
               {2147483647.4, 2147483647},
               {-2147483648.4, -2147483647 - 1}};
  for (const Case &c : cases) EXPECT_EQ(RoundHalfAway(c.in), c.out) << c.in;
  for (double bad : {2147483647.5, -2147483648.5, 1e300, static_cast<double>(NAN)})
    EXPECT_THROW(RoundHalfAway(bad), forms::ERangeError) << bad;
}

TEST(ExtractFolderPart, KeepsTheLastSeparator) {
  EXPECT_EQ(ExtractFolderPart("/out/x.raw"), "/out/");
  EXPECT_EQ(ExtractFolderPart("x.raw"), "");
  EXPECT_EQ(ExtractFolderPart("/x.raw"), "/");
}

class FindFile : public ::testing::Test {
 protected:
  // FindFileRecursive pumps messages, so it needs an application.
  Session session;
  TempDir dir;
};

TEST_F(FindFile, FindsAnyCaseAtAnyDepthAndKeepsTheStoredName) {
  make_dirs(dir / "a/b/c/d");
  write_file(dir / "a/b/c/d/w180n90.dem", "x");
  EXPECT_EQ(FindFileRecursive("W180N90.DEM", dir.path()), dir / "a/b/c/d/w180n90.dem");
  EXPECT_EQ(FindFileRecursive("W180N90.dem", dir.path() + "/a"), dir / "a/b/c/d/w180n90.dem");
  EXPECT_EQ(FindFileRecursive("E140S10.DEM", dir.path()), "");
  EXPECT_EQ(FindFileRecursive("W180N90.DEM", dir / "missing"), "");
}

TEST_F(FindFile, FirstMatchOfTheDepthFirstWalkWins) {
  // Each top folder holds the name, one of them deep down: the folder listed first wins,
  // however deep its match lies.
  for (const char *top : {"p", "q", "r"}) {
    make_dirs(dir / (std::string(top) + "/deep/er"));
    write_file(dir / (std::string(top) + "/deep/er/T.DEM"), top);
  }
  std::string first;
  DIR *d = opendir(dir.path().c_str());
  while (dirent *e = readdir(d)) {
    if (e->d_name[0] != '.') {
      first = e->d_name;
      break;
    }
  }
  closedir(d);
  EXPECT_EQ(FindFileRecursive("t.dem", dir.path()), dir / (first + "/deep/er/T.DEM"));
}

TEST_F(FindFile, SymbolicLinkCyclesEnd) {
  make_dirs(dir / "a/b");
  ASSERT_EQ(symlink(dir.path().c_str(), (dir / "a/b/up").c_str()), 0);
  ASSERT_EQ(symlink((dir / "a").c_str(), (dir / "a/b/again").c_str()), 0);
  EXPECT_EQ(FindFileRecursive("nothing.dem", dir.path()), "");
  write_file(dir / "a/b/found.dem", "x");
  // Both links lead to folders already walked, so the file is found by its own path.
  EXPECT_EQ(FindFileRecursive("FOUND.DEM", dir.path()), dir / "a/b/found.dem");
}
