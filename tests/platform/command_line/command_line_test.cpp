// The command lines of the project's programs as a user meets them: each wrong command line
// gets one line that names what was typed and the exit status it means; --help and
// --version answer on standard output. A program is a row of `kPrograms`; its cases are
// rows of the table below.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char *name;     // as messages name it
  std::string command;  // the shell words that start it
};

const std::string kBin = TEST_BIN_DIR;
const Program kPrograms[] = {
    {"modeler", "'" + kBin + "/modeler'"},
    {"modeler import", "'" + kBin + "/modeler' import"},
    {"vistamap-batch", "'" + kBin + "/vistamap-batch'"},
};

const Program &program(const std::string &name) {
  for (const auto &p : kPrograms)
    if (name == p.name) return p;
  throw std::invalid_argument(name);
}

/* Folders that stand for what users give: data of each type, each a little wrong. */
class CommandLines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test_support::TempDir{"command_lines"};
    const std::string d = dir_->path();
    for (const char *file : {"tiles/E100N40.DEM", "gsi/DATA/5339/533945.MEM", "lower/e100n40.dem",
                             "deep/a/b/c/d/e/E100N40.DEM", "a-file"}) {
      fs::create_directories(fs::path(d + "/" + file).parent_path());
      std::ofstream(d + "/" + file) << "";
    }
    std::ofstream(d + "/script.txt") << "run\npress Cancel\n";
    // Pipes nobody writes to, where a module and a disc image are looked for.
    fs::create_directories(d + "/fifo-isos");
    mkfifo((d + "/fifo.so").c_str(), 0644);
    mkfifo((d + "/fifo-isos/other.iso").c_str(), 0644);
    // Links back to their own folder: a look that does not remember where it has been
    // visits 16^6 folders.
    fs::create_directories(d + "/loop");
    for (int i = 0; i < 16; ++i)
      fs::create_directory_symlink(".", d + "/loop/self" + std::to_string(i));
    // A tile four levels down (S/x/p/q), whose folder x a link in the folder listed first
    // also reaches a level deeper (F/l1/l2): the search re-enters x from nearer and finds it.
    const std::string t = d + "/relinked";
    fs::create_directories(t + "/a");
    fs::create_directories(t + "/b");
    const std::string first = fs::directory_iterator(t)->path().filename().string();
    const std::string second = first == "a" ? "b" : "a";
    fs::create_directories(t + "/" + first + "/l1");
    fs::create_directory_symlink("../../" + second + "/x", t + "/" + first + "/l1/l2");
    fs::create_directories(t + "/" + second + "/x/p/q");
    std::ofstream(t + "/" + second + "/x/p/q/E100N40.DEM") << "";
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static test_support::TempDir *dir_;
};
test_support::TempDir *CommandLines::dir_ = nullptr;

struct Case {
  const char *program;
  std::string args;
  int status;
  const char *says;           // in the one line on stderr; on stdout when the status is 0
  const char *not_says = "";  // what the line must not say
};

const std::string kArea = " --center 100 30 --size 1 1 --grid 20 20";

TEST_F(CommandLines, EachWrongLineGetsOneLineNamingItAndItsExitCode) {
  const Case cases[] = {
      /* --- modeler --- */
      {"modeler", "--help", 0, "Exit codes:\n  0  done"},
      {"modeler", "--version", 0, "modeler 1."},
      {"modeler", "--frob", 2, "modeler: unknown option '--frob' (see modeler --help)"},
      {"modeler", "--batch script.txt --svae x.obj", 2,
       "modeler: unknown option '--svae', did you mean '--save'? (see modeler --help)"},
      {"modeler", "--batch", 2, "--batch takes 1 value (SCRIPT) and got none"},
      {"modeler", "--batch script.txt --withhold", 2,
       "--withhold takes 1 value (NAME) and got none"},
      {"modeler", "--batch missing.txt", 3,
       "--batch: cannot read script 'missing.txt': No such file or directory"},
      {"modeler", "--batch script.txt --save out.dxf", 2,
       "--save: 'out.dxf': the mesh formats are .obj, .glb"},
      {"modeler", "--batch script.txt --save no/x.obj", 4, "--save: 'no/x.obj': no folder 'no'"},
      {"modeler", "--batch script.txt --stl-base -3", 2,
       "--stl-base: '-3' is not a positive number of metres"},
      {"modeler", "--batch script.txt --save x.obj --print-size 150", 2,
       "--print-size: 'x.obj' is no .stl or .3mf"},
      {"modeler", "--batch script.txt --base 3", 2, "--base requires --print-size"},
      {"modeler", "--batch=script.txt --save=kept.obj", 1,
       "no mesh was made (no data in the area, or the run was cancelled); kept.obj was not "
       "written"},

      /* --- modeler import --- */
      {"modeler import", "--help", 0, "Exit codes:\n  0  done"},
      {"modeler import", "--help", 0, "\n  5  out of memory"},
      {"modeler import", "--version", 0, "modeler import 1."},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea, 2, "--save is required"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save x.obj --frob", 2,
       "unknown option '--frob'"},
      {"modeler import",
       "--type gtopo30 --dir tiles --center 100 30 --size 1 1 --grid 120 --save x.obj", 2,
       "--grid takes 2 values (COLS ROWS), got 1: '120'", "--save'"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save x.stl --stl-base=0", 2,
       "--stl-base: '0' is not a positive number of metres"},
      {"modeler import",
       "--type gtopo30 --dir tiles" + kArea +
           " --save x.stl --print-size 150 --base 3 --stl-base 5",
       2, "--stl-base excludes --base"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save x.stl --bands 4", 2,
       "--bands: only a .3mf holds parts, and 'x.stl' is none"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save x.3mf --print-size -1", 2,
       "--print-size: '-1' is not a positive number of millimetres"},
      {"modeler import",
       "--type gtopo30 --dir tiles" + kArea + " --save x.stl --scale 1 2 1 --exaggeration 3", 2,
       "--scale excludes --exaggeration"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save x.3mf --exaggeration 0", 2,
       "--exaggeration: '0' is not positive"},
      {"modeler import", "--type dem --dir tiles" + kArea + " --save x.obj", 2,
       "--type: 'dem' is none of gtopo30 (\"USGS DEM\"), gsi (\"GSI MEM\") and raster"},
      {"modeler import",
       "--type gtopo30 --dir tiles --center 100 95N --size 1 1 --grid 20 20"
       " --save x.obj",
       2, "--center: latitude '95N': a latitude must be at most 90 degrees"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --option Nonsense=1 --save x.obj",
       2, "--option 'Nonsense=1': no option 'Nonsense'; the options are: Triangulation (0 or 1), "},
      {"modeler import",
       "--type gtopo30 --dir tiles" + kArea + " --option 'Texture resolution=abc' --save x.obj", 2,
       "--option 'Texture resolution=abc': \"Texture resolution\" takes 16 to 1024, not 'abc'"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save x.dxf", 2,
       "--save: 'x.dxf': the mesh formats are .obj, .glb"},
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save no/x.obj", 4,
       "--save: 'no/x.obj': no folder 'no'"},
      // --opt=value is taken; the folder, not the type, is what is wrong here.
      {"modeler import", "--type=gtopo30 --dir=nowhere" + kArea + " --save x.obj", 3,
       "--dir: no folder 'nowhere' (No such file or directory)", "--type"},
      {"modeler import", "--type gtopo30 --dir a-file" + kArea + " --save x.obj", 3,
       "--dir: 'a-file' is a file, not a folder"},
      {"modeler import", "--type gtopo30 --dir gsi" + kArea + " --save x.obj", 3,
       "--dir: no GTOPO30 tile (a name like E100N40.DEM) in 'gsi' or up to four folder levels "
       "below it; it holds GSI mesh files (gsi/DATA/5339/533945.MEM): use --type gsi"},
      {"modeler import", "--type gsi --dir tiles" + kArea + " --save x.obj", 3,
       "it holds GTOPO30 tiles (tiles/E100N40.DEM): use --type gtopo30"},
      {"modeler import", "--type gtopo30 --dir lower" + kArea + " --save x.obj", 3,
       "it holds lower/e100n40.dem, whose name is not in upper case"},
      {"modeler import", "--type gtopo30 --dir deep" + kArea + " --save x.obj", 3,
       "deep/a/b/c/d/e/E100N40.DEM is 5 levels below it, deeper than the import looks"},
      {"modeler import", "--type gtopo30 --dir loop" + kArea + " --save x.obj", 3,
       "--dir: no GTOPO30 tile (a name like E100N40.DEM) in 'loop' or up to four folder levels "
       "below it\n",
       ";"},
      // Found by the search, so the check lets it through to the run (the tile is empty).
      {"modeler import", "--type gtopo30 --dir relinked" + kArea + " --save x.obj", 1,
       "no mesh was made"},
      // A width's s is its seconds, never a hemisphere.
      {"modeler import",
       "--type gtopo30 --dir tiles --center 100 30 --size 20s 1 --grid 20 20 --save x.obj "
       "--show-script",
       0, "set \"Longitude Width\" (sec) 20\n"},
      // A control that its switch keeps disabled: the run stops there, in the user's terms.
      {"modeler import",
       "--type gtopo30 --dir tiles" + kArea + " --option 'Texture File=t.bmp' --save x.obj", 2,
       "--option 'Texture File=t.bmp': \"Texture File\" is disabled; it needs --option "
       "'Output texture=1'"},
      // An empty tile: the area has no data, and the earlier mesh stays.
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save kept.obj", 1,
       "no mesh was made (no data in the area, or the run was cancelled); kept.obj was not "
       "written"},

      /* --- vistamap-batch --- */
      {"vistamap-batch", "--help", 0, "Exit codes:\n  0  done"},
      {"vistamap-batch", "--version", 0, "vistamap-batch 1."},
      {"vistamap-batch", "--type gsi", 2, "--folder is required"},
      {"vistamap-batch", "--folder tiles --type gsi --frob", 2, "unknown option '--frob'"},
      {"vistamap-batch", "--folder tiles --tpye gsi", 2,
       "unknown option '--tpye', did you mean '--type'?"},
      {"vistamap-batch", "--folder=tiles --type=dem", 2, "--type: \"dem\" is not a data type"},
      {"vistamap-batch", "--folder nowhere --type gsi", 3,
       "--folder nowhere: No such file or directory"},
      {"vistamap-batch", "--folder a-file --type gtopo30", 3, "not a folder"},
      {"vistamap-batch", "--folder tiles --type gtopo30 --output no/x.raw", 4, "no folder"},
  };
  const std::string kept = "an earlier mesh\n";
  std::ofstream(dir_->path() + "/kept.obj") << kept;
  for (const Case &c : cases) {
    const Program &p = program(c.program);
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const test_support::ProcessResult r =
        test_support::run_process(p.command + " " + c.args, dir_->path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
      EXPECT_EQ(r.err, "");
      continue;
    }
    // The program's own line is the last on stderr (the module may have spoken before it).
    ASSERT_FALSE(r.err.empty());
    ASSERT_EQ(r.err.back(), '\n');
    const size_t start = r.err.rfind('\n', r.err.size() - 2);
    const std::string line = r.err.substr(start == std::string::npos ? 0 : start + 1);
    EXPECT_EQ(line.compare(0, std::strlen(p.name) + 2, std::string(p.name) + ": "), 0) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    if (c.not_says[0] != '\0') {
      EXPECT_EQ(line.find(c.not_says), std::string::npos) << line;
    }
    if (c.status != 1) {
      EXPECT_EQ(line, r.err) << "more than one line";
    }
  }
  EXPECT_EQ(test_support::read_file(dir_->path() + "/kept.obj"), kept);
  EXPECT_FALSE(fs::exists(dir_->path() + "/x.obj"));
}

// A FIFO is never opened as a module or a disc image: the open would wait for a writer for
// ever. `timeout` only keeps a regression from hanging the suite.
TEST_F(CommandLines, AFifoWhereAFileIsExpectedIsRefusedWithoutWaiting) {
  const Case cases[] = {
      {"modeler import", "--type gtopo30 --dir tiles" + kArea + " --save x.obj --module fifo.so", 3,
       "cannot load module fifo.so: not a regular file"},
      {"vistamap-batch", "--folder fifo-isos --type gsi --output x.raw", 1,
       "No mesh file was read"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const test_support::ProcessResult r = test_support::run_process(
        "timeout 120 " + program(c.program).command + " " + c.args, dir_->path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
