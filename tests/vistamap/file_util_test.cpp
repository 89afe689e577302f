// Path and number helpers, and the recursive file search.
#include <dirent.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <sys/resource.h>

#include "support.h"
#include "vistamap/FileUtil.h"

using namespace vmtest;

// Tests the path and rounding helpers by tables of input and result, and the recursive search on
// real folder trees. The search ignores letter case, returns the path in its stored spelling or an
// empty string, and goes depth first in the order the system lists entries. That order is not
// fixed, so the tests that depend on it read the listing themselves.
TEST(StripTrailingBackslash, RemovesOneSeparatorOnly) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"", ""},           {"/", ""}, {"/data/", "/data"}, {"/data//", "/data/"},
               {"/data", "/data"}, {"a", "a"}};
  for (const Case &c : cases) EXPECT_EQ(StripTrailingBackslash(c.in), c.out) << c.in;
}

// The limit applies to the rounded value: 2147483647.4 gives 2147483647, the largest int32_t,
// while 2147483647.5 would give 2147483648 and throws. NaN throws as well.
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
  // Learns from the system's own listing which of the three folders the walk enters first.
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
  // A name that is nowhere forces the search through the whole tree, so it returns only if the
  // links do not lead it round for ever.
  EXPECT_EQ(FindFileRecursive("nothing.dem", dir.path()), "");
  write_file(dir / "a/b/found.dem", "x");
  // Both links lead to folders already walked, so the file is found by its own path.
  EXPECT_EQ(FindFileRecursive("FOUND.DEM", dir.path()), dir / "a/b/found.dem");
}

// The first entry the system lists in folder.
static std::string first_listed(const std::string &folder) {
  std::vector<std::string> names = ListFolder(folder);
  return names.empty() ? std::string() : names.front();
}

TEST_F(FindFile, AFolderListedBeforeAMatchingFileIsWalkedFirst) {
  for (const char *top : {"p", "q", "r", "s", "u", "v"}) {
    make_dirs(dir / top);
    write_file(dir / (std::string(top) + "/T.DEM"), top);
  }
  // The file beside them, under a spelling that the system lists after some folder.
  std::string file;
  // A name's place in the listing may depend on its spelling. A spelling listed first is removed
  // again; one that is not has a folder before it, and that folder's T.DEM must win.
  for (const char *spelling : {"t.dem", "T.DEM", "t.DEM", "T.dem", "t.Dem", "T.Dem"}) {
    write_file(dir / spelling, "beside");
    if (first_listed(dir.path()) != spelling) {
      file = spelling;
      break;
    }
    fs::remove(dir / spelling);
  }
  ASSERT_FALSE(file.empty()) << "the file is listed first under every spelling";
  EXPECT_EQ(FindFileRecursive("t.dem", dir.path()), dir / (first_listed(dir.path()) + "/T.DEM"));
}

TEST_F(FindFile, ATreeDeeperThanTheOpenFileLimitIsWalked) {
  std::string deep = dir.path();
  // With 1100 nested folders and at most 1024 open files, a walk that held one open folder per
  // level would fail.
  for (int i = 0; i < 1100; ++i) {
    deep += "/d";
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0) << i;
  }
  write_file(deep + "/E020N40.DEM", "x");
  struct rlimit old_limit;
  getrlimit(RLIMIT_NOFILE, &old_limit);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  std::string found = FindFileRecursive("e020n40.dem", dir.path());
  // Restored before the check, so that the lowered limit does not reach the tests that follow.
  setrlimit(RLIMIT_NOFILE, &old_limit);
  EXPECT_EQ(found, deep + "/E020N40.DEM");
}

TEST_F(FindFile, AStopFlagEndsTheWalkAtTheNextEntry) {
  // These make 150 folders in all, so the walk is far from done at pump 20.
  for (int i = 0; i < 50; ++i) make_dirs(dir / ("f" + std::to_string(i) + "/a/b"));
  Session counting(1);
  bool stop = false;
  long pumps_after_stop = 0;
  counting.user.on_pump = [&](long pump) {
    // Counts before the flag is set, so pump 20 itself is left out and a later one is not.
    if (stop) ++pumps_after_stop;
    if (pump == 20) stop = true;
  };
  EXPECT_EQ(FindFileRecursive("none.dem", dir.path(), &stop), "");
  EXPECT_TRUE(stop);
  EXPECT_EQ(pumps_after_stop, 0);
}
