// `modeler import` end to end: the command and a batch script typed by hand make the same
// mesh from the same tile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include <cstring>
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

// A tile that is there but cannot be read, or is cut short, is named with its reason; the exit
// says whether anything was read.
TEST(ImportCommand, TilesThatCannotBeReadWholeAreNamedAndTheExitSaysWhetherAnyWas) {
  TempDir dir{"import_command"};
  const std::string modeler = std::string(TEST_BIN_DIR) + "/modeler";
  fs::create_directories(dir.path() + "/good");
  write_ridged_tile(dir.path() + "/good");
  const std::string good = dir.path() + "/good/W020N90.DEM";
  for (const char *folder : {"fifo", "beside", "short"})
    fs::create_directories(dir.path() + "/" + folder);
  ASSERT_EQ(mkfifo((dir.path() + "/fifo/W020N90.DEM").c_str(), 0644), 0);
  fs::copy_file(good, dir.path() + "/beside/W020N90.DEM");
  ASSERT_EQ(mkfifo((dir.path() + "/beside/E020N90.DEM").c_str(), 0644), 0);
  fs::copy_file(good, dir.path() + "/short/W020N90.DEM");
  fs::resize_file(dir.path() + "/short/W020N90.DEM", 5250 * 9600);

  struct Case {
    const char *folder;
    const char *area;
    int status;
    const char *says;
  } cases[] = {
      {"fifo", "--center 8.5 46.3 --size 6 3", 3,
       "info: file not found\n      fifo/W020N90.DEM: not a regular file"},
      {"beside", "--center 20 60 --size 4 2", 0,
       "info: file not found\n      beside/E020N90.DEM: not a regular file"},
      {"short", "--center 8.5 46.3 --size 6 3", 0,
       "warning: file is cut short\n         short/W020N90.DEM: it holds 5250 of its 6000 rows"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string save = std::string(c.folder) + ".obj";
    Result r = run_process(modeler + " import --type gtopo30 --dir " + c.folder + " " + c.area +
                               " --grid 20 20 -q --save " + save,
                           dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(dir.path() + "/" + save), c.status == 0);
  }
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
      // 2 degrees by 1 30' hold 240 x 180 samples: the texture takes the smaller.
      {"--size 2 1:30 --grid 40 30 --option 'Output texture=1' --option 'Texture resolution=1024'",
       "--option 'Texture resolution=1024' becomes 180: a texture finer than the data (240 x 180 "
       "samples in this area) takes the data's own",
       "imported 1200 points"},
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
  // A one-second area holds no sample: the grid becomes 0 x 0, and the run finds no data.
  Result tiny = import("--center 8d30mE 46.3 --size 1s 1s --grid 10 10 --save t.obj");
  EXPECT_EQ(tiny.status, 1) << tiny.err;
  EXPECT_NE(tiny.err.find("note: --grid 10 10 becomes 0 x 0: a grid finer than the data (0 x 0 "
                          "samples in this area)"),
            std::string::npos)
      << tiny.err;
  // -q: nothing but errors.
  Result quiet = import("--center 8d30mE 46.3 --size 2 1:30 --grid 5 5 -q --save q.obj");
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out + quiet.err, "");
  EXPECT_TRUE(fs::exists(out_.path() + "/q.obj"));
}

// The caps are the module's: a build of it whose panel holds at most 256 points a side makes
// the import say so, and the mesh agree, with no change to the host.
TEST_F(ImportOnTile, CapsAreLearnedFromTheModuleItLoads) {
  Result r = import("--module '" + std::string(TEST_BIN_DIR) +
                    "/orogena_grid256.so' --center 8d30mE 46.3 --size 6 3 --grid 300 200 "
                    "--save a.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("note: --grid 300 200 becomes 256 x 200: the panel takes 10 to 256 points "
                       "a side\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("imported 51200 points"), std::string::npos) << r.out;
}

// The print settings reach the saved files: the size and base in millimetres, the heights'
// exaggeration typed as the panel's "Scale Y", the bands as parts of the .3mf.
TEST_F(ImportOnTile, PrintSettingsReachTheSavedFiles) {
  struct Top {
    float width = 0, base = 1e30f, high = 0;
  };
  auto stl = [&](const std::string &args) {
    Result r =
        import("--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 -q " + args + " --save p.stl");
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    const std::vector<std::uint8_t> bytes = test_support::read_bytes(out_.path() + "/p.stl");
    float lo_x = 1e30f, hi_x = -1e30f;
    Top top;
    for (std::size_t at = 84 + 12; at + 38 <= bytes.size(); at += 50)
      for (int corner = 0; corner < 3; corner++) {
        float xyz[3];
        std::memcpy(xyz, bytes.data() + at + 12 * corner, 12);
        lo_x = std::min(lo_x, xyz[0]), hi_x = std::max(hi_x, xyz[0]);
        if (xyz[2] > 0.0f) top.base = std::min(top.base, xyz[2]);
        top.high = std::max(top.high, xyz[2]);
      }
    top.width = hi_x - lo_x;
    return top;
  };
  const Top plain = stl("--print-size 150 --base 4");
  EXPECT_NEAR(plain.width, 150.0f, 1e-3f);
  EXPECT_NEAR(plain.base, 4.0f, 1e-4f);
  const Top steep = stl("--print-size 150 --base 4 --exaggeration 3");
  EXPECT_NEAR(steep.width, 150.0f, 1e-3f);
  EXPECT_NEAR((steep.high - steep.base) / (plain.high - plain.base), 3.0f, 1e-3f);

  Result r = import(
      "--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 -q --print-size 120 --bands 3 "
      "--save p.3mf");
  ASSERT_EQ(r.status, 0) << r.err;
  const Result model = run_process("unzip -p p.3mf 3D/3dmodel.model", out_.path());
  EXPECT_NE(model.out.find("unit=\"millimeter\""), std::string::npos);
  EXPECT_NE(model.out.find("band 3 of 3 #"), std::string::npos);
}

// --bounds is the centre and size by their edges: the same panel values, the same mesh.
TEST_F(ImportOnTile, BoundsImportAsTheirCentreAndSize) {
  Result a = import("--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 --save a.obj");
  Result b = import("--bounds 7.5 45.55 9.5 47.05 --grid 40 30 --save b.obj");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  std::string mesh_a = read_file(out_.path() + "/a.obj"),
              mesh_b = read_file(out_.path() + "/b.obj");
  mesh_a.replace(mesh_a.find("a.mtl"), 5, "b.mtl");
  EXPECT_EQ(mesh_a, mesh_b);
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

// What a stopped process holds open: the phase of the run it was stopped in.
enum class Phase { kOther, kReading, kSaving };

Phase phase_of(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  Phase seen = Phase::kOther;
  for (const auto &e : fs::directory_iterator(fds, ec)) {
    const std::string target = fs::read_symlink(e.path(), ec).filename().string();
    if (target.find(".part-") != std::string::npos) return Phase::kSaving;
    if (target.size() > 4 && target.compare(target.size() - 4, 4, ".DEM") == 0)
      seen = Phase::kReading;
  }
  return seen;
}

// A signal that stops the import, while it reads or while it saves, leaves the output folder
// as it was: the earlier mesh, and no staged file or folder of the run. The moment is made
// certain, not guessed from a clock: the run is held still with SIGSTOP, again and again,
// until what it holds open shows the phase wanted; the signal is sent while it is held.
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

  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (Phase wanted : {Phase::kReading, Phase::kSaving}) {
      SCOPED_TRACE("signal " + std::to_string(sig) +
                   (wanted == Phase::kReading ? " while reading" : " while saving"));
      bool signalled = false;
      // A run can pass the phase between two holds; that run proves nothing and is made again.
      for (int attempt = 0; attempt < 20 && !signalled; attempt++) {
        for (const auto &e : fs::directory_iterator(out)) fs::remove(e.path());
        std::ofstream(out + "/big.obj") << good;
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        int status = 0;
        for (;;) {
          kill(pid, SIGSTOP);
          ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
          if (!WIFSTOPPED(status)) break;  // the run ended before it was held
          signalled = phase_of(pid) == wanted;
          if (signalled) kill(pid, sig);
          kill(pid, SIGCONT);
          if (signalled) {
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            break;
          }
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (signalled) {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        } else {
          ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
      }
      ASSERT_TRUE(signalled) << "no run was ever held in that phase";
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

// A LOCAL import says where it lies in every file it saves, the same bytes on every run; its
// summary gives the area, the ground and the model; GIS programs place its texture.
TEST_F(ImportOnTile, LocalMeshesSayWhereTheyLieInEveryFormat) {
  const std::string area =
      "--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 --mode local "
      "--option 'Output texture=1' --option 'Texture File=t.bmp' --option 'Texture resolution=64' ";
  Result first;
  fs::create_directory(out_.path() + "/again");
  for (const char *ext : {"obj", "glb", "stl"}) {
    SCOPED_TRACE(ext);
    for (const char *name : {"a", "again/a"}) {
      Result r = import(area + "--save " + name + "." + ext);
      ASSERT_EQ(r.status, 0) << r.err;
      if (first.out.empty()) first = r;
    }
    EXPECT_TRUE(read_file(out_.path() + "/a." + ext) == read_file(out_.path() + "/again/a." + ext));
  }
  const std::string obj = read_file(out_.path() + "/a.obj");
  EXPECT_NE(obj.find("\n# Area: generator=Orogena; data_type=USGS DEM; mode=LOCAL; "
                     "center_lon=8.5; center_lat=46.3; west=7.5; south=45.55; east=9.5; "
                     "north=47.05; grid_cols=40; grid_rows=30; projection=+proj=sterea "
                     "+lat_0=46.3 +lon_0=8.5 +k="),
            std::string::npos)
      << obj.substr(0, 400);
  const std::string glb = read_file(out_.path() + "/a.glb");
  for (const char *field : {"\"extras\":{", "\"mode\":\"LOCAL\"", "\"west\":7.5",
                            "\"center_lat\":46.3", "\"units\":\"m\"", "\"scale_y\":1.0"})
    EXPECT_NE(glb.find(field), std::string::npos) << field;
  const std::string stl = read_file(out_.path() + "/a.stl").substr(0, 80);
  EXPECT_EQ(stl.rfind("Orogena LOCAL at 46.3N 8.5E, W7.5 S45.55 E9.5 N47.05, sterea WGS84", 0), 0u)
      << stl;

  // The summary: bounds, ground and model sizes, heights; the ground's, which PROJ's
  // geodesics give independently below.
  EXPECT_NE(first.out.find("  area: W 7.5000 S 45.5500 E 9.5000 N 47.0500, centre 8.5000 46.3000"
                           " (USGS DEM, LOCAL, grid 40 x 30)"),
            std::string::npos)
      << first.out;
  double ground_w = 0, ground_h = 0, model_x = 0, model_y = 0, model_z = 0, low = 0, high = 0;
  const size_t g = first.out.find("  ground: "), m = first.out.find("  model: "),
               h = first.out.find("  heights: ");
  ASSERT_TRUE(g != std::string::npos && m != std::string::npos && h != std::string::npos)
      << first.out;
  ASSERT_EQ(std::sscanf(first.out.c_str() + g, "  ground: %lf x %lf km", &ground_w, &ground_h), 2);
  ASSERT_EQ(std::sscanf(first.out.c_str() + m, "  model: %lf x %lf x %lf m", &model_x, &model_y,
                        &model_z),
            3);
  ASSERT_EQ(std::sscanf(first.out.c_str() + h, "  heights: %lf to %lf m", &low, &high), 2);
  EXPECT_NEAR(model_y, high - low, 0.01);
  // The model's box holds more than the lines through the centre: the southern edge is the
  // longer one, and the parallels bend north away from the centre's meridian.
  EXPECT_GT(model_x / 1000.0, ground_w);
  EXPECT_GT(model_z / 1000.0, ground_h);
  EXPECT_LT(model_z / 1000.0, ground_h * 1.01);

  if (run_process("/usr/bin/python3 -c 'import pyproj, osgeo'").status != 0)
    GTEST_SKIP() << "python3-pyproj or python3-gdal is missing";
  std::ofstream(out_.path() + "/check.py")
      << "import pyproj\n"
         "from osgeo import gdal, osr\n"
         "g = pyproj.Geod(ellps='WGS84')\n"
         "print(g.inv(8.5, 45.55, 8.5, 47.05)[2] / 1000)\n"
         "print(g.line_length([7.5 + i * 2 / 1000 for i in range(1001)], [46.3] * 1001) / 1000)\n"
         "t = gdal.Open('t.bmp').GetGeoTransform()\n"
         "print(' '.join(repr(v) for v in t))\n"
         "s = osr.SpatialReference()\n"
         "s.SetFromUserInput(open('t.prj').read())\n"
         "print(s.IsGeographic(), s.GetSemiMajor(), s.GetInvFlattening())\n";
  Result py = run_process("/usr/bin/python3 check.py", out_.path());
  ASSERT_EQ(py.status, 0) << py.err;
  std::istringstream lines(py.out);
  double meridian = 0, parallel = 0, t[6] = {};
  lines >> meridian >> parallel;
  for (double &v : t) lines >> v;
  EXPECT_NEAR(ground_h, meridian, 0.05);
  EXPECT_NEAR(ground_w, parallel, 0.05);
  // 64 pixel centres from edge to edge.
  const double dx = 2.0 / 63, dy = 1.5 / 63;
  EXPECT_NEAR(t[0], 7.5 - dx / 2, 1e-9);
  EXPECT_NEAR(t[1], dx, 1e-9);
  EXPECT_NEAR(t[3], 47.05 + dy / 2, 1e-9);
  EXPECT_NEAR(t[5], -dy, 1e-9);
  std::string geographic;
  double a = 0, f = 0;
  lines >> geographic >> a >> f;
  EXPECT_EQ(geographic, "1");
  EXPECT_EQ(a, 6378137.0);
  EXPECT_NEAR(f, 298.257223563, 1e-9);
}

namespace {

/* The two tiles on either side of the 180-degree meridian in the north, over a relief that
 * rises 10 m a degree eastwards from 0 E round the globe (1790 m at 179 E, 1810 m at 179 W),
 * so that a mesh's mean height tells which side of the meridian it came from. */
void write_tiles_across_180(const std::string &folder) {
  sample::Relief relief;
  relief.cols = 1441;  // -180..180 E at 0.25 degree
  relief.rows = 201;   // 40..90 N
  relief.lon0 = -180.0;
  relief.lat0 = 40.0;
  relief.lon_step = relief.lat_step = 0.25;
  for (int r = 0; r < relief.rows; ++r)
    for (int c = 0; c < relief.cols; ++c) {
      const double lon = relief.lon0 + 0.25 * c;
      relief.z.push_back(static_cast<float>(10.0 * std::fmod(lon + 360.0, 360.0)));
    }
  relief.z[1440] = relief.z[0];  // 180 E is 180 W
  for (const char *name : {"E140N90", "W180N90"}) {
    sample::TileSpec tile;
    ASSERT_TRUE(sample::find_gtopo30_tile(name, &tile));
    std::string error;
    ASSERT_TRUE(sample::write_gtopo30_tile(folder, tile, relief, nullptr, &error)) << error;
  }
}

/* The mean of the OBJ's vertex heights (its y). */
double mean_height(const std::string &obj) {
  std::istringstream in(obj);
  std::string line;
  double sum = 0;
  long n = 0;
  while (std::getline(in, line)) {
    if (line.compare(0, 2, "v ") != 0) continue;
    std::istringstream v(line.substr(2));
    double x = 0, y = 0;
    v >> x >> y;
    sum += y;
    ++n;
  }
  return n > 0 ? sum / static_cast<double>(n) : NAN;
}

}  // namespace

// The import types each value so that the panel keeps it, and reads every control back: a
// value the panel shows otherwise is named with what the panel made of it.
TEST(ImportCommand, WhatThePanelMadeOfTheValuesIsSaid) {
  TempDir dir{"import_readback"};
  fs::create_directories(dir.path() + "/tiles");
  write_tiles_across_180(dir.path() + "/tiles");
  const std::string modeler = std::string(TEST_BIN_DIR) + "/modeler";
  const std::string common = modeler + " import --type 'USGS DEM' --dir tiles --save a.obj ";
  struct Case {
    const char *args;
    const char *note;  // empty: the panel kept every value
    double height;     // the mean height the area gives
  } cases[] = {
      // The panel starts at 140 52' 16" E: typed degrees first, 180 52' 16" E would wrap to
      // 179 7' 44" W and the area end up at 179 E.
      {"--center 180 66 --size 2 1 --grid 20 10",
       "--center: the panel made \"Center Longitude\" \"East\" into \"West\"", 1800},
      {"--center 180W 66 --size 2 1 --grid 20 10", "", 1800},
      {"--center 179:30E 66 --size 1 1 --grid 20 10", "", 1795},
      {"--center 179:30W 66 --size 1 1 --grid 20 10", "", 1805},
      {"--center 179E 66 --size 2 200 --grid 20 10",
       "--size: the panel made \"Latitude Width\" \"(deg)\" \"200\" into \"180\"", NAN},
      {"--center 179E 66 --size 2 1 --grid 5 5",
       "--grid: the panel made \"Mesh resolution Long.\" \"5\" into \"10\"", 1790},
      {"--center 179E 66 --size 2 1 --grid 600 10",
       "--grid: the panel made \"Mesh resolution Long.\" \"600\" into \"512\"", 1790},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run_process(common + c.args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.note[0] != '\0') {
      EXPECT_NE(r.err.find(std::string("modeler import: note: ") + c.note + "\n"),
                std::string::npos)
          << r.err;
    } else {
      EXPECT_EQ(r.err.find("the panel made"), std::string::npos) << r.err;
    }
    if (!std::isnan(c.height)) {
      EXPECT_NEAR(mean_height(read_file(dir.path() + "/a.obj")), c.height, 3.0);
    }
  }
}

// The summary says where the texture went, and the saved OBJ keeps a copy of it beside it.
TEST_F(ImportOnTile, TheTextureIsNamedAndKeptWithTheMesh) {
  fs::create_directories(out_.path() + "/meshes");
  Result r = import(
      "--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 --option 'Output texture=1' "
      "--save meshes/a.obj");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string texture = out_.path() + "/elevation_tex.bmp";
  EXPECT_NE(r.out.find("  texture " + texture + " (copied beside meshes/a.obj under its name)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(read_file(out_.path() + "/meshes/a.bmp"), read_file(texture));
  EXPECT_NE(read_file(out_.path() + "/meshes/a.mtl").find("\nmap_Kd a.bmp\n"), std::string::npos);

  // A .glb holds the image itself.
  r = import(
      "--center 8d30mE 46.3 --size 2 1:30 --grid 40 30 --option 'Output texture=1' "
      "--option 'Texture File=meshes/t.bmp' --save b.glb");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  texture " + out_.path() + "/meshes/t.bmp (also inside b.glb)\n"),
            std::string::npos)
      << r.out;
}
