// The platform layer's Windows side, on the system's own calls: listings by wildcard, data
// files, write beside then replace, drives, module loading, UTF-8 paths at every call.
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "platform/dir_list.h"
#include "platform/drive_info.h"
#include "platform/file_id.h"
#include "platform/file_open.h"
#include "platform/key_state.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/win32/utf16.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tools/gsi_mem_writer.h"

namespace {

using test_support::read_file;
using test_support::TempDir;

const char kData[] = "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF";  // データ in UTF-8

std::wstring wide(const std::string &utf8) {
  wchar_t *w = platform_utf16_from_utf8(utf8.c_str());
  std::wstring s = w != nullptr ? w : L"";
  free(w);
  return s;
}

void write(const std::string &path, const std::string &bytes) {
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
}

void make_folder(const std::string &path) {
  ASSERT_TRUE(CreateDirectoryW(wide(path).c_str(), nullptr)) << path;
}

DWORD attributes(const std::string &path) {
  return GetFileAttributesW(wide(path).c_str());
}

// name -> is_dir, for every entry a pattern lists.
std::set<std::pair<std::string, int>> listing(const std::string &pattern) {
  std::set<std::pair<std::string, int>> seen;
  platform_dir_entry e;
  platform_find *find = platform_find_first(pattern.c_str(), &e);
  for (int more = find != nullptr ? 0 : 1; more == 0; more = platform_find_next(find, &e))
    seen.insert({e.name, e.is_dir});
  platform_find_close(find);
  return seen;
}

TEST(WindowsListing, WildcardPatternsListAsTheReadersExpect) {
  TempDir dir;
  const std::string root = dir.path() + "/" + kData;
  make_folder(root);
  write(root + "/DEMPrev_GTOPO30.raw", "x");
  write(root + "/E020N40.DEM", "x");
  write(root + "/d\xC3\xA9 m.txt", "x");  // "dé m.txt"
  make_folder(root + "/sub");

  using Set = std::set<std::pair<std::string, int>>;
  EXPECT_EQ(listing(root + "/*.*"), (Set{{".", 1},
                                         {"..", 1},
                                         {"DEMPrev_GTOPO30.raw", 0},
                                         {"E020N40.DEM", 0},
                                         {"d\xC3\xA9 m.txt", 0},
                                         {"sub", 1}}));
  EXPECT_EQ(listing(root + "/DEM*.*"), (Set{{"DEMPrev_GTOPO30.raw", 0}}));
  EXPECT_EQ(listing(root + "/*.DEM"), (Set{{"E020N40.DEM", 0}}));
  EXPECT_TRUE(listing(root + "/nothing*.*").empty());
  EXPECT_TRUE(listing(dir.path() + "/no such folder/*.*").empty());

  // A drive's root lists neither "." nor "..".
  const auto drive = listing("C:/*.*");
  EXPECT_FALSE(drive.empty());
  EXPECT_EQ(drive.count({".", 1}) + drive.count({"..", 1}), 0u);
}

TEST(WindowsFiles, OnlyADiskFileOpensAsData) {
  TempDir dir;
  const std::string folder = dir.path() + "/" + kData;
  make_folder(folder);
  write(folder + "/E020N40.DEM", "tile");

  FILE *f = platform_fopen_regular((folder + "/E020N40.DEM").c_str());
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 4u);
  EXPECT_STREQ(buf, "tile");
  std::fclose(f);

  struct Case {
    std::string path;
    int err;
  } cases[] = {{folder, EISDIR}, {"NUL", ENXIO}, {folder + "/missing.DEM", ENOENT}};
  for (const Case &c : cases) {
    errno = 0;
    EXPECT_EQ(platform_open_regular(c.path.c_str()), -1) << c.path;
    EXPECT_EQ(errno, c.err) << c.path;
  }

  // A folder named with its trailing separator, as the shared code names folders.
  for (const std::string &name : {folder + "/", folder + "//", std::string("C:/")}) {
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
  }

  // The same folder by two spellings is one folder.
  unsigned long long v1, i1, v2, i2;
  ASSERT_EQ(platform_file_identity(folder.c_str(), &v1, &i1), 0);
  ASSERT_EQ(platform_file_identity((folder + "/./").c_str(), &v2, &i2), 0);
  EXPECT_EQ(std::make_pair(v1, i1), std::make_pair(v2, i2));
}

int save(const std::string &path, const std::string &bytes) {
  PlatformReplace out;
  int err = platform_replace_begin(&out, path.c_str());
  if (err != 0) return err;
  std::fputs(bytes.c_str(), out.stream);
  return platform_replace_commit(&out);
}

TEST(WindowsReplace, ReplacesWholeKeepsAttributesAndLeavesNothingBeside) {
  TempDir dir;
  const std::string folder = dir.path() + "/" + kData;
  make_folder(folder);
  const std::string target = folder + "/d\xC3\xA9 m.obj";

  EXPECT_EQ(save(target, "first\n"), 0);
  EXPECT_EQ(read_file(target), "first\n");  // binary: no carriage return crept in

  SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(save(target, "second\n"), 0);
  EXPECT_EQ(read_file(target), "second\n");
  EXPECT_NE(attributes(target) & FILE_ATTRIBUTE_HIDDEN, 0u);

  // A file the user may not write is refused, and stays as it was.
  SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(save(target, "third\n"), EACCES);
  EXPECT_EQ(read_file(target), "second\n");
  SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_NORMAL);

  // An abandoned save leaves the old file and no staged file.
  PlatformReplace out;
  ASSERT_EQ(platform_replace_begin(&out, target.c_str()), 0);
  std::fputs("half", out.stream);
  platform_replace_abandon(&out);
  EXPECT_EQ(read_file(target), "second\n");

  // A folder is no file to replace; a device is written as it is.
  EXPECT_EQ(save(folder, "x"), EISDIR);
  EXPECT_EQ(save("NUL", "into nothing"), 0);

  const auto left = listing(folder + "/*.*");
  EXPECT_EQ(left.size(), 3u) << "only ., .. and the target";
}

TEST(WindowsDrives, KindsLabelsAndRoots) {
  EXPECT_EQ(platform_get_drive_type("C:/"), PLATFORM_DRIVE_FIXED);
  EXPECT_EQ(platform_get_drive_type("C:"), PLATFORM_DRIVE_FIXED);
  EXPECT_EQ(platform_get_drive_type("C:/windows/"), PLATFORM_DRIVE_NO_ROOT_DIR);

  TempDir dir;
  char root[PLATFORM_PATH_MAX];
  ASSERT_EQ(platform_mount_root((dir.path() + "/not yet made").c_str(), root, sizeof root), 0);
  EXPECT_EQ(std::string(root, 3), dir.path().substr(0, 2) + "\\");
  char small[2];
  EXPECT_EQ(platform_mount_root(dir.path().c_str(), small, sizeof small), -1);

  char label[PLATFORM_LABEL_MAX] = "junk";
  EXPECT_EQ(platform_get_volume_label("C:/", label, sizeof label), 0);
  EXPECT_EQ(platform_get_volume_label("Q:/no such drive/", label, sizeof label), -1);

  platform_volume volumes[27];
  const int n = platform_list_volumes(volumes, 27);
  ASSERT_GT(n, 0);
  EXPECT_TRUE(std::any_of(volumes, volumes + n, [](const platform_volume &v) {
    return std::string(v.mount_point) == "C:\\" && v.drive_type == PLATFORM_DRIVE_FIXED;
  }));
}

int escape_down(int key) {
  return key == PLATFORM_VK_ESCAPE;
}

TEST(WindowsKeys, TheHostsAnswererStandsInForTheKeyboard) {
  platform_set_key_state_source(escape_down);
  EXPECT_EQ(platform_get_async_key_state(PLATFORM_VK_ESCAPE) & 0x8000, 0x8000);
  EXPECT_EQ(platform_get_async_key_state('A'), 0);
  platform_set_key_state_source(nullptr);
  // The keyboard itself: only "down now" or "up" come back, never the "pressed since" bit.
  const short real = platform_get_async_key_state(PLATFORM_VK_ESCAPE);
  EXPECT_TRUE(real == 0 || real == static_cast<short>(0x8000)) << real;
}

TEST(WindowsModules, TheModuleLoadsFromAUtf8FolderAndShowsOnlyItsDescriptor) {
  TempDir dir;
  const std::string folder = dir.path() + "/" + kData;
  make_folder(folder);
  const std::string bin = TEST_BIN_DIR;
  for (const char *name : {"orogena.dll", "platform.dll"})
    ASSERT_TRUE(
        CopyFileW(wide(bin + "/" + name).c_str(), wide(folder + "/" + name).c_str(), FALSE));

  void *module = dlopen((folder + "/orogena.dll").c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_NE(dlsym(module, "_mod_descrip"), nullptr);
  EXPECT_EQ(dlsym(module, "read_elevations"), nullptr);
  const char *why = dlerror();
  ASSERT_NE(why, nullptr);
  EXPECT_NE(std::string(why).find("read_elevations"), std::string::npos) << why;
  EXPECT_EQ(dlerror(), nullptr) << "told once";
  EXPECT_EQ(dlclose(module), 0);

  EXPECT_EQ(dlopen((folder + "/missing.dll").c_str(), RTLD_NOW), nullptr);
  why = dlerror();
  ASSERT_NE(why, nullptr);
  EXPECT_NE(std::string(why).find("missing.dll"), std::string::npos) << why;
}

TEST(WindowsText, PathsAndCodePages) {
  struct Case {
    const char *path;
    int absolute;
  } cases[] = {{"/tmp/x", 1},    {"C:/data", 1}, {"c:\\data", 1}, {"\\\\server\\share", 1},
               {"data/E020", 0}, {"C:data", 0},  {"", 0},         {kData, 0}};
  for (const Case &c : cases) EXPECT_EQ(platform_path_is_absolute(c.path), c.absolute) << c.path;

  // Shift JIS names of the GSI discs' files read as UTF-8.
  iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char sjis[] = "\x83\x66\x81\x5B\x83\x5E";
  char out[32];
  char *in = sjis, *to = out;
  size_t in_left = 6, out_left = sizeof out;
  ASSERT_EQ(iconv(cd, &in, &in_left, &to, &out_left), 0u);
  EXPECT_EQ(std::string(out, to), kData);
  char bad[] = "\x83";  // a lead byte alone
  in = bad, to = out, in_left = 1, out_left = sizeof out;
  EXPECT_EQ(iconv(cd, &in, &in_left, &to, &out_left), static_cast<size_t>(-1));
  iconv_close(cd);
  EXPECT_EQ(iconv_open("UTF-16", "CP932"), reinterpret_cast<iconv_t>(-1));
}

// A path longer than the panel's 260-byte fields (259 bytes and the end mark) is refused with
// a message, as on Linux: 86 Japanese characters and ".bmp" are 262 bytes in UTF-8.
TEST(WindowsHost, ATexturePathLongerThanTheFieldIsRefusedWithAMessage) {
  TempDir dir;
  write(dir.path() + "/533945.MEM", sample::mem_file_text(533945, [](int, int) { return 1234; }));
  std::string name;
  for (int i = 0; i < 86; i++) name += std::string(kData, 3);
  const std::string import = "'" + std::string(TEST_BIN_DIR) +
                             "/modeler' import --type gsi --dir . --center 139.68 35.70"
                             " --size 0.05 0.05 --grid 10 10 -q --option 'Output texture=1'";
  const test_support::ProcessResult r = test_support::run_process(
      import + " --option 'Texture File=" + name + ".bmp' --save out.obj", dir.path());
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Texture File: no path, or one too long"), std::string::npos) << r.err;
  EXPECT_EQ(attributes(dir.path() + "/out.obj"), INVALID_FILE_ATTRIBUTES);

  // A shorter one is taken (80 characters: the build machine's file system holds names of
  // 255 bytes at most), with the mesh in a folder named in Japanese.
  name.resize(80 * 3);
  make_folder(dir.path() + "/" + kData);
  const test_support::ProcessResult ok = test_support::run_process(
      import + " --option 'Texture File=" + name + ".bmp' --save " + kData + "/out.obj",
      dir.path());
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(attributes(dir.path() + "/" + name + ".bmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(read_file(dir.path() + "/" + kData + "/out.obj").find("\nf "), std::string::npos);
}

TEST(WindowsHost, EveryHelpSaysWhatTheWindowsBuildLeavesOut) {
  for (const char *program : {"modeler --help", "modeler import --help", "vistamap-batch --help"}) {
    const test_support::ProcessResult r =
        test_support::run_process(std::string(TEST_BIN_DIR) + "/" + program);
    EXPECT_EQ(r.status, 0) << program << r.err;
    EXPECT_NE(r.out.find("This Windows build has no windowed host, no 3MF output"),
              std::string::npos)
        << program;
  }
}

}  // namespace
