// Finding data files by exact name below the data directory, over the wildcard listing.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "orogena/sources/data_search.h"
#include "platform/dir_list.h"
#include "source_fixture.h"
#include "tests/support/unprivileged.h"

// Every listing the search starts is counted here, then started by the file layer itself.
static int g_listings = 0;
extern "C" platform_find *platform_find_first(const char *pattern, platform_dir_entry *entry) {
  using Start = platform_find *(*)(const char *, platform_dir_entry *);
  static const Start real = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "platform_find_first"));
  g_listings++;
  return real(pattern, entry);
}

namespace {

std::vector<std::string> list(const std::string &pattern) {
  std::vector<std::string> names;
  platform_dir_entry entry;
  platform_find *find = platform_find_first(pattern.c_str(), &entry);
  if (find == nullptr) return names;
  do {
    names.push_back(std::string(entry.name) + (entry.is_dir ? "/" : ""));
  } while (platform_find_next(find, &entry) == 0);
  platform_find_close(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a search for `name` below `data_dir`: the found path, or "" when not found (in which
// case file_path must be left as it was).
std::string search(const std::string &data_dir, const std::string &name) {
  ContextPtr ctx = make_context();
  copy_text(ctx->data_dir, sizeof ctx->data_dir, data_dir.c_str());
  copy_text(ctx->file_path, sizeof ctx->file_path, name.c_str());
  if (find_data_file(ctx.get()) != RESULT_OK) {
    EXPECT_EQ(name, ctx->file_path) << "a failed search changed file_path";
    return "";
  }
  return ctx->file_path;
}

TEST(DirListing, PatternsSelectByNameByteForByte) {
  ScratchDir dir;
  dir.write_file("DEMO.txt", "");
  dir.write_file("DEM", "");
  dir.write_file("dem.lower", "");
  dir.write_file("noext", "");
  dir.make_dir("DEMsub");
  EXPECT_EQ(list(dir.path() + "*.*"), (std::vector<std::string>{"../", "./", "DEM", "DEMO.txt",
                                                                "DEMsub/", "dem.lower", "noext"}));
  EXPECT_EQ(list(dir.path() + "DEM*.*"), (std::vector<std::string>{"DEM", "DEMO.txt", "DEMsub/"}));
  EXPECT_EQ(list(dir.path() + "*.txt"), (std::vector<std::string>{"DEMO.txt"}));
  EXPECT_TRUE(list(dir.path() + "XYZ*.*").empty());
  EXPECT_TRUE(list(dir.path() + "missing/*.*").empty());
}

TEST(DirListing, LinksCountAsWhatTheyPointTo) {
  ScratchDir dir;
  dir.make_dir("real");
  dir.write_file("file", "");
  ASSERT_EQ(symlink((dir.path() + "real").c_str(), (dir.path() + "to_dir").c_str()), 0);
  ASSERT_EQ(symlink((dir.path() + "file").c_str(), (dir.path() + "to_file").c_str()), 0);
  ASSERT_EQ(symlink((dir.path() + "nowhere").c_str(), (dir.path() + "dangling").c_str()), 0);
  EXPECT_EQ(list(dir.path() + "*.*"), (std::vector<std::string>{"../", "./", "dangling", "file",
                                                                "real/", "to_dir/", "to_file"}));
}

TEST(DataSearch, FindsUpToFourLevelsBelowTheDataDirectory) {
  ScratchDir dir;
  const std::string levels[] = {"", "a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/d/e/"};
  for (int depth = 0; depth < 6; depth++) {
    std::string name = "56404" + std::to_string(depth) + ".MEM";
    dir.write_file(levels[depth] + name, "x");
    std::string found = search(dir.path(), name);
    if (depth <= 4) {
      EXPECT_EQ(found, dir.path() + levels[depth] + name) << "depth " << depth;
    } else {
      EXPECT_EQ(found, "") << "five levels below is beyond the search";
    }
  }
}

TEST(DataSearch, MatchesOnlyFilesOfExactlyTheName) {
  ScratchDir dir;
  dir.write_file("e140n40.dem", "x");
  dir.write_file("E140N40.DEM.bak", "x");
  EXPECT_EQ(search(dir.path(), "E140N40.DEM"), "") << "letter case counts";

  // A folder of that name is not the file, but is searched as a folder.
  dir.make_dir("E140N90.DEM");
  EXPECT_EQ(search(dir.path(), "E140N90.DEM"), "");
  dir.write_file("E140N90.DEM/E140N90.DEM", "x");
  EXPECT_EQ(search(dir.path(), "E140N90.DEM"), dir.path() + "E140N90.DEM/E140N90.DEM");
}

TEST(DataSearch, NeverEntersFoldersWhoseNamesBeginWithADot) {
  ScratchDir dir;
  dir.write_file(".cache/564042.MEM", "x");
  dir.write_file("a/.hidden/564043.MEM", "x");
  EXPECT_EQ(search(dir.path(), "564042.MEM"), "");
  EXPECT_EQ(search(dir.path(), "564043.MEM"), "");
  // A file whose name begins with a dot is still a file that can be found.
  dir.write_file(".dotfile", "x");
  EXPECT_EQ(search(dir.path(), ".dotfile"), dir.path() + ".dotfile");
}

TEST(DataSearch, TheFolderListedFirstWins) {
  ScratchDir dir;
  dir.write_file("one/564042.MEM", "1");
  dir.write_file("two/564042.MEM", "2");
  // The file system's own order decides: take it from the listing.
  platform_dir_entry entry;
  platform_find *find = platform_find_first((dir.path() + "*.*").c_str(), &entry);
  ASSERT_NE(find, nullptr);
  std::string first;
  do {
    if (entry.name[0] != '.') first = entry.name;
  } while (first.empty() && platform_find_next(find, &entry) == 0);
  platform_find_close(find);
  EXPECT_EQ(search(dir.path(), "564042.MEM"), dir.path() + first + "/564042.MEM");
}

TEST(DataSearch, DataDirectoryWithoutTrailingSeparatorFindsNothing) {
  ScratchDir dir;
  dir.write_file("DEM/E140N40.DEM", "x");
  dir.write_file("DEME140N40.DEM", "x");  // what "DEM" + name would be: a prefix listing
  std::string without = dir.path() + "DEM";
  EXPECT_EQ(search(without, "E140N40.DEM"), "");
  EXPECT_EQ(search(without + "/", "E140N40.DEM"), without + "/E140N40.DEM");
  EXPECT_EQ(search(dir.path() + "missing/", "E140N40.DEM"), "");
}

TEST(DataSearch, SymbolicLinkCyclesEndAtTheDepthLimit) {
  ScratchDir dir;
  dir.make_dir("a/b");
  ASSERT_EQ(symlink("..", (dir.path() + "a/b/up").c_str()), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), (dir.path() + "a/root").c_str()), 0);
  EXPECT_EQ(search(dir.path(), "564042.MEM"), "");
  // Through a link to a folder files are found as in the folder itself.
  dir.write_file("elsewhere/564042.MEM", "x");
  ASSERT_EQ(symlink((dir.path() + "elsewhere").c_str(), (dir.path() + "a/b/link").c_str()), 0);
  std::string found = search(dir.path(), "564042.MEM");
  EXPECT_NE(found, "");
}

// Sixteen links of a folder to itself: without a record of the folders entered, every level
// below multiplies the listings by sixteen (65,000 listings for each name asked for).
TEST(DataSearch, EachFolderIsListedOnceWhateverLinksLeadToIt) {
  ScratchDir dir;
  dir.make_dir("a");
  dir.write_file("a/z/564042.MEM", "x");
  for (int i = 0; i < 16; i++)
    ASSERT_EQ(symlink(".", (dir.path() + "a/self" + std::to_string(i)).c_str()), 0);
  ASSERT_EQ(symlink("..", (dir.path() + "a/up").c_str()), 0);
  g_listings = 0;
  EXPECT_EQ(search(dir.path(), "564043.MEM"), "");
  EXPECT_EQ(g_listings, 3) << "the data directory, a and a/z";
  g_listings = 0;
  EXPECT_EQ(search(dir.path(), "564042.MEM"), dir.path() + "a/z/564042.MEM");
  EXPECT_LE(g_listings, 3);
}

// A folder first reached deep through a link is searched again when reached nearer the top,
// where the levels below it are within the limit.
TEST(DataSearch, AFolderReachedNearerTheTopIsSearchedDeeper) {
  ScratchDir dir;
  dir.write_file("b/c/d/e/564042.MEM", "x");  // level 4 below the data directory
  dir.make_dir("a/1/2");
  ASSERT_EQ(symlink((dir.path() + "b").c_str(), (dir.path() + "a/1/2/to_b").c_str()), 0);
  // "a" is listed before "b" here only if the file system says so; either way it is found.
  EXPECT_EQ(search(dir.path(), "564042.MEM"), dir.path() + "b/c/d/e/564042.MEM");
}

TEST(DataSearch, UnlistableFolderIsTreatedAsEmpty) {
  ScratchDir dir;
  dir.write_file("closed/564042.MEM", "x");
  dir.write_file("open/564042.MEM", "x");
  ASSERT_EQ(chmod((dir.path() + "closed").c_str(), 0), 0);
  const bool ran = test_support::run_unprivileged(
      [&] { EXPECT_EQ(search(dir.path(), "564042.MEM"), dir.path() + "open/564042.MEM"); },
      dir.path() + "closed");
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
}

TEST(DataSearch, ADataDirectoryThatCannotBeListedIsNamedNotTakenForEmpty) {
  ScratchDir dir;
  dir.write_file("data/closed/564042.MEM", "x");
  ASSERT_EQ(chmod((dir.path() + "data/closed").c_str(), 0), 0);
  bool ran = test_support::run_unprivileged(
      [&] {
        g_host = HostLog();
        EXPECT_EQ(search(dir.path() + "data/", "564042.MEM"), "");
        EXPECT_TRUE(g_host.messages.empty()) << "a closed folder below is passed over quietly";
      },
      dir.path() + "data/closed");
  ASSERT_EQ(chmod((dir.path() + "data").c_str(), 0), 0);
  ran = ran &&
        test_support::run_unprivileged(
            [&] {
              g_host = HostLog();
              EXPECT_EQ(search(dir.path() + "data/", "564042.MEM"), "");
              ASSERT_EQ(g_host.messages.size(), 1u);
              EXPECT_EQ(g_host.messages[0].kind, "warning");
              EXPECT_EQ(g_host.messages[0].line1, "folder cannot be read");
              EXPECT_EQ(g_host.messages[0].line2, dir.path() + "data/: " + std::strerror(EACCES) +
                                                      " (looking for 564042.MEM)");
            },
            dir.path() + "data");
  chmod((dir.path() + "data").c_str(), 0755);
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
}

TEST(DataSearch, PathsLongerThanTheBuffersAreNeverOverrun) {
  ScratchDir dir;
  const std::string longname(200, 'n');
  // 3 x 201 characters of folders: the listing pattern no longer fits 512 characters.
  std::string deep = longname + "/" + longname + "/" + longname + "/";
  dir.write_file(deep + "564042.MEM", "x");
  EXPECT_EQ(search(dir.path(), "564042.MEM"), "");

  // Found, but the full path is longer than file_path can hold: not handed on cut.
  std::string two = longname + "/" + std::string(40, 'm') + "/";
  dir.write_file(two + "564043.MEM", "x");
  ASSERT_GT((dir.path() + two + "564043.MEM").size(), size_t{TEXT_FIELD_SIZE - 1});
  EXPECT_EQ(search(dir.path(), "564043.MEM"), "");

  // A wanted name as long as the field, and a data directory as long as the field.
  EXPECT_EQ(search(dir.path(), std::string(TEXT_FIELD_SIZE - 1, 'q')), "");
  std::string long_dir =
      dir.path() + std::string(TEXT_FIELD_SIZE - 2 - dir.path().size(), 'd') + "/";
  ASSERT_EQ(long_dir.size(), size_t{TEXT_FIELD_SIZE - 1});
  dir.write_file(long_dir.substr(dir.path().size()) + "564044.MEM", "x");
  EXPECT_EQ(search(long_dir, "564044.MEM"), "");
}

TEST(DataSearch, OpenDataFileReadsBytesAsTheyAre) {
  ScratchDir dir;
  dir.write_file("t.MEM", std::string("a\r\nb\x1a", 5));
  ContextPtr ctx = make_context();
  copy_text(ctx->file_path, sizeof ctx->file_path, (dir.path() + "t.MEM").c_str());
  ASSERT_EQ(open_data_file(ctx.get()), RESULT_OK);
  char buf[8] = {0};
  EXPECT_EQ(fread(buf, 1, sizeof buf, ctx->file), 5u);
  fclose(ctx->file);
  EXPECT_EQ(std::string(buf, 5), std::string("a\r\nb\x1a", 5));
  // What is not a regular file is not opened, and a pipe without a writer does not block.
  dir.make_dir("folder");
  ASSERT_EQ(mkfifo((dir.path() + "pipe").c_str(), 0644), 0);
  for (std::string path : {dir.path() + "none", dir.path() + "folder", dir.path() + "pipe",
                           std::string("/dev/zero")}) {
    copy_text(ctx->file_path, sizeof ctx->file_path, path.c_str());
    EXPECT_EQ(open_data_file(ctx.get()), RESULT_CANT_OPEN) << path;
    EXPECT_EQ(ctx->file, nullptr);
  }
}

}  // namespace
