// `modeler import` end to end: the command and a batch script typed by hand make the same
// mesh from the same tile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "modeler/import/option_labels.h"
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
  relief.rows = 501;  // 40..90 N
  relief.lon0 = -20.0;
  relief.lat0 = 40.0;
  relief.lon_step = relief.lat_step = 0.1;
  relief.z.resize(static_cast<size_t>(relief.cols) * relief.rows);
  for (int r = 0; r < relief.rows; ++r)
    for (int c = 0; c < relief.cols; ++c) {
      double lon = relief.lon0 + c * 0.1, lat = relief.lat0 + r * 0.1;
      relief.z[static_cast<size_t>(r) * relief.cols + c] = static_cast<float>(
          1500.0 + 1200.0 * std::sin((lon + lat) * 2.0) * std::cos(lat * 3.0) + 60.0 * lon);
    }
  sample::TileSpec tile;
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
  Result batch = run_process(modeler + " --batch alps.txt --save batch/alps.obj", dir.path());
  ASSERT_EQ(batch.status, 0) << batch.err;

  Result import = run_process(modeler + " import --type gtopo30 --dir '" + data +
                                  "' --center 8d30mE 46.3 --size 2 1:30 --grid 40 30 "
                                  "--option Triangulation=0 --save import/alps.obj",
                              dir.path());
  ASSERT_EQ(import.status, 0) << import.err;
  EXPECT_NE(import.out.find("1200 points"), std::string::npos) << import.out;
  EXPECT_NE(import.out.find("1131 polygons"), std::string::npos) << import.out;  // 39 x 29 quads

  for (const char *file : {"alps.obj", "alps.mtl"}) {
    const std::string a = read_file(dir.path() + "/batch/" + file);
    const std::string b = read_file(dir.path() + "/import/" + file);
    ASSERT_GT(a.size(), 20u) << file;
    EXPECT_TRUE(a == b) << file << " differs";
  }
  // Nothing is left of the folder the mesh was staged in.
  int entries = 0;
  for (const auto &e : fs::directory_iterator(dir.path() + "/import")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST(ImportCommand, AreaWithoutDataLeavesTheEarlierMeshAlone) {
  TempDir dir{"import_command"};
  const std::string modeler = std::string(TEST_BIN_DIR) + "/modeler";
  std::ofstream(dir.path() + "/mesh.obj") << "# an earlier mesh\n";
  // A tile far from the area: the module says "No data !!" and makes nothing.
  fs::create_directories(dir.path() + "/tiles");
  std::ofstream(dir.path() + "/tiles/W020N90.DEM") << "";
  Result r = run_process(modeler +
                             " import --type gtopo30 --dir tiles --center 100 30 "
                             "--size 1 1 --grid 20 20 --save mesh.obj",
                         dir.path());
  EXPECT_EQ(r.status, 1);
  const std::string err = r.err;
  EXPECT_NE(err.find("No data !!"), std::string::npos) << err;
  EXPECT_NE(err.find("mesh.obj was not written"), std::string::npos) << err;
  EXPECT_EQ(read_file(dir.path() + "/mesh.obj"), "# an earlier mesh\n");
  EXPECT_FALSE(fs::exists(dir.path() + "/mesh.mtl"));
}

/* One ridged tile for the tests below, in a folder whose name tries to end the script's line
 * and add actions of its own. */
class ImportOnTile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new TempDir{"import_tile"};
    data_ = temp_->path() + "/tiles \"x\"\nrun\npress OK";
    fs::create_directories(data_);
    write_ridged_tile(data_);
  }
  static void TearDownTestSuite() {
    delete temp_;
    temp_ = nullptr;
  }
  Result import(const std::string &args) {
    return run_process(modeler_ + " import --type gtopo30 --dir '" + data_ + "' " + args,
                       out_.path());
  }

  static TempDir *temp_;
  static std::string data_;
  const std::string modeler_ = std::string(TEST_BIN_DIR) + "/modeler";
  TempDir out_{"import_out"};
};
TempDir *ImportOnTile::temp_ = nullptr;
std::string ImportOnTile::data_;

// The folder is found by its exact name, and nothing in it is taken for an action.
TEST_F(ImportOnTile, FolderNameWithANewlineImports) {
  Result r = import("--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 --save a.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1200 points"), std::string::npos) << r.out;
  // A value that tries the same through --option is refused before any work.
  Result injected = import(
      "--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 "
      "--option \"$(printf 'Sea level=0\\nset\\vTriangulation\\v0')\" --save b.obj");
  EXPECT_EQ(injected.status, 2) << injected.err;
  EXPECT_NE(injected.err.find("--option 'Sea level=0"), std::string::npos) << injected.err;
  EXPECT_FALSE(fs::exists(out_.path() + "/b.obj"));
}

// The panel's caps change the grid; the user is told, and the mesh agrees with what was said.
TEST_F(ImportOnTile, GridTheCapsChoseIsReported) {
  struct Case {
    const char *args;
    const char *note;  // empty: no note
    const char *points;
  } cases[] = {
      {"--size 2 1:30 --grid 5 5", "--grid 5 5 becomes 10 x 10: the panel takes 10 to 512",
       "imported 100 points"},
      {"--size 6 3 --grid 600 600", "--grid 600 600 becomes 720 x 360: ", "imported 259200 points"},
      {"--size 2 1:30 --grid 40 30", "", "imported 1200 points"},
      // With an error bound the panel takes grids beyond 512, up to 8192.
      {"--size 6 3 --grid 700 300 --max-error 5", "", "imported "},
      {"--size 6 3 --grid 9000 300 --max-error 5",
       "--grid 9000 300 becomes 720 x 360: the panel takes 10 to 8192 points a side; a grid",
       "imported "},
  };
  for (const auto &c : cases) {
    Result r = import(std::string("--center 8d30mE 46.3 ") + c.args + " --save a.obj");
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    if (c.note[0] != '\0')
      EXPECT_NE(r.err.find(std::string("modeler import: note: ") + c.note), std::string::npos)
          << r.err;
    else
      EXPECT_EQ(r.err.find("note:"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.points), std::string::npos) << c.args << "\n" << r.out;
  }
  // -q: nothing but errors.
  Result quiet = import("--center 8d30mE 46.3 --size 2 1:30 --grid 5 5 -q --save q.obj");
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out + quiet.err, "");
  EXPECT_TRUE(fs::exists(out_.path() + "/q.obj"));
}

// On a terminal the import draws its progress on stderr; -q draws none.
TEST_F(ImportOnTile, ProgressOnATerminalUnlessQuiet) {
  fs::create_directory_symlink(data_, out_.path() + "/tiles");
  for (const char *quiet : {"", " -q"}) {
    // script(1) gives the command a terminal and copies what it shows to standard output.
    Result r = run_process("script -qec \"'" + modeler_ +
                               "' import --type gtopo30 --dir tiles --center 8d30mE 46.3 "
                               "--size 2 1:30 --grid 40 30 --save p.obj" +
                               quiet + "\" /dev/null",
                           out_.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The bar: "\rTITLE [#####     ] DONE/TOTAL" (the terminal turns each newline into \r\n).
    const bool bar =
        r.out.find(" [#") != std::string::npos && r.out.find("] ") != std::string::npos;
    EXPECT_EQ(bar, quiet[0] == '\0') << quiet << "\n" << r.out;
  }
}

// A texture that cannot be written is known before the import runs, and named.
TEST_F(ImportOnTile, TextureThatCannotBeWrittenIsNamedWithItsReason) {
  Result r = import(
      "--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 --option 'Output texture=1' "
      "--option 'Texture File=nowhere/tex.bmp' --save a.obj");
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(r.err,
            "modeler import: --option 'Texture File=nowhere/tex.bmp': 'nowhere/tex.bmp': no "
            "folder 'nowhere' (No such file or directory)\n");
  EXPECT_FALSE(fs::exists(out_.path() + "/a.obj"));

  // A write that fails while the run writes it: the module says nothing, the import does.
  if (!fs::exists("/dev/full")) return;
  Result full = import(
      "--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 --option 'Output texture=1' "
      "--option 'Texture File=/dev/full' --save a.obj");
  EXPECT_EQ(full.status, 4) << full.err;
  EXPECT_NE(full.err.find("modeler import: --option 'Texture File=/dev/full': the texture could "
                          "not be written: '/dev/full': the write failed"),
            std::string::npos)
      << full.err;
  EXPECT_EQ(full.err.find("activation"), std::string::npos) << full.err;
  EXPECT_FALSE(fs::exists(out_.path() + "/a.obj"));
}

// A signal that stops the import, while it reads or while it saves, leaves the output folder
// as it was: the earlier mesh, and no staged file or folder of the run.
TEST_F(ImportOnTile, SignalsLeaveNothingBehind) {
  const std::string good = "# an earlier mesh\n";
  const std::string out = out_.path(), modeler = modeler_, data = data_;
  auto start = [&]() {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null_fd = open("/dev/null", O_RDWR);
      if (chdir(out.c_str()) != 0 || dup2(null_fd, 1) < 0 || dup2(null_fd, 2) < 0) _exit(127);
      execl(modeler.c_str(), "modeler", "import", "--type", "gtopo30", "--dir", data.c_str(),
            "--center", "0", "65", "--size", "40", "50", "--grid", "512", "512", "--save",
            "big.obj", static_cast<char *>(nullptr));
      _exit(127);
    }
    return pid;
  };
  // How long a whole run takes here, so that the signals land inside one.
  const auto begun = std::chrono::steady_clock::now();
  pid_t pid = start();
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto whole = std::chrono::steady_clock::now() - begun;
  if (whole < std::chrono::milliseconds(50)) GTEST_SKIP() << "the run is too quick to stop";

  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (int tenths : {1, 3, 6}) {
      SCOPED_TRACE("signal " + std::to_string(sig) + " at " + std::to_string(tenths) +
                   "/10 of the run");
      // Under load a run may end before the signal lands; that proves nothing, so the case is
      // tried again with half the delay, a few times at most, until the signal cuts a run short.
      auto delay = whole * tenths / 10;
      bool cut_short = false;
      for (int attempt = 0; attempt < 6 && !cut_short; attempt++, delay /= 2) {
        for (const auto &e : fs::directory_iterator(out)) fs::remove(e.path());
        std::ofstream(out + "/big.obj") << good;
        pid = start();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        kill(pid, sig);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        cut_short = WIFSIGNALED(status);
        if (!cut_short) {
          ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
      }
      ASSERT_TRUE(cut_short) << "every run finished before the signal";
      std::vector<std::string> left;
      for (const auto &e : fs::directory_iterator(out)) left.push_back(e.path().filename());
      EXPECT_EQ(left, std::vector<std::string>{"big.obj"});
      EXPECT_TRUE(read_file(out + "/big.obj") == good);
    }
  }
}

// --option is checked against a table of the "Advanced option" labels before any work; the
// table must name exactly the controls the module's form shows.
TEST(ImportCommand, OptionLabelsAreThoseOfTheModulesForm) {
  TempDir dir{"import_command"};
  std::ofstream(dir.path() + "/dump.txt")
      << "run\npress \"Advanced option\"\ndump\npress Cancel\npress Cancel\n";
  Result r = run_process(std::string(TEST_BIN_DIR) + "/modeler --batch dump.txt", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> shown;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // #N "label" = value, or #N "label" (button)
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    if (line[0] != '#' || open == std::string::npos || close == std::string::npos) continue;
    const std::string label = line.substr(open + 1, close - open - 1);
    if (line.find("(button)") != std::string::npos || label.find('|') != std::string::npos)
      continue;  // a button takes no value; the bars between the colours have no name
    shown.push_back(label);
    EXPECT_NE(modeler::find_option_label(label), nullptr) << label;
  }
  ASSERT_FALSE(shown.empty()) << r.out;
  const std::string listed = modeler::option_labels_list();
  size_t entries = 1;
  for (size_t at = listed.find("), "); at != std::string::npos; at = listed.find("), ", at + 1))
    ++entries;
  EXPECT_EQ(entries, shown.size()) << listed;
}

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
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(fs::exists(dir.path() + "/a.obj"));
}

}  // namespace
