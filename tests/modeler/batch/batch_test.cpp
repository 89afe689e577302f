// The batch host end to end: build/bin/modeler runs scripts in a temporary directory against
// a small test module (module/test_module.cpp) and against Orogena itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kBin = TEST_BIN_DIR;
const std::string kTestModule = kBin + "/test_module.so";

using Outcome = test_support::ProcessResult;
using test_support::read_file;

class BatchHost : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  // Runs the modeler on `script` in the temporary directory with the extra arguments.
  Outcome run(const std::string &script, const std::string &args) {
    std::ofstream(dir_ + "/script.txt", std::ios::binary) << script;
    return test_support::run_process("'" + kBin + "/modeler' --batch script.txt " + args, dir_);
  }
  Outcome run_test_module(const std::string &script, const std::string &args = "") {
    return run(script, "--module '" + kTestModule + "' " + args);
  }

  test_support::TempDir temp_{"modeler_test"};
  const std::string dir_ = temp_.path();
};

int count_of(const std::string &text, const std::string &what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

/* ---- Exit status and the one-line reason ------------------------------------------------ */

TEST_F(BatchHost, FailuresEndWithOneLineReason) {
  struct Case {
    std::string script;
    std::string args;
    const char *reason;  // the line that must end stderr; empty: success
    int status = 3;      // a script or module that cannot be used is an input error
  };
  const std::string bin = kBin + "/";
  const Case cases[] = {
      {"run\npress Cancel\n", "", "", 0},
      {"# comment\n\nrun\npress Cancel\nfrobnicate\n", "",
       "modeler: script.txt: line 5: unknown action \"frobnicate\""},
      {"run\nmouse push 1 2\n", "",
       "modeler: script.txt: line 2: mouse takes press, move or release, not \"push\""},
      {"run\nmouse press 1 two\n", "",
       "modeler: script.txt: line 2: mouse position must be two whole numbers"},
      {"run\nmouse press 1 2 shift\n", "",
       "modeler: script.txt: line 2: unknown mouse qualifier \"shift\" (ctrl, alt, other)"},
      {"run\nset \"Data Type\n", "", "modeler: script.txt: line 2: unterminated quote"},
      // A NUL would cut the value: "/data" would be searched instead of what was written.
      {std::string("run\nset #3 \"/data\0/x\"\n", 22), "",
       "modeler: script.txt: line 2: a NUL byte cannot be part of a script line"},
      {"hold-escape -1\n", "",
       "modeler: script.txt: line 1: hold-escape needs one count, 0 or more"},
      {"run\nset #4\n", "", "modeler: script.txt: line 2: set needs a control and a value"},
      {"run now\n", "", "modeler: script.txt: line 1: run takes no arguments"},
      {"run\n", "--module '" + bin + "missing.so'", "modeler: cannot load module "},
      {"run\n", "--module '" + bin + "test_module_badsync.so'",
       "wrong synchronisation word 0x12345678 (expected 0x04121994)"},
      {"run\n", "--module '" + bin + "test_module_noserver.so'",
       "has no CommandSequence server \"Orogena\""},
      {"run\nset \"Return code\" 7\npress OK\nrun\n", "",
       "modeler: script.txt: line 1: run: the activation returned 7", 1},
      {"set #1 1\n", "", "modeler: script.txt: line 1: set: no panel is open"},
      {"run\npress OK\ndump\n", "", "modeler: script.txt: line 3: dump: no panel is open"},
      {"run\nset Nope 1\n", "",
       "modeler: script.txt: line 2: set: panel \"Test panel\" has no control \"Nope\""},
      {"run\nset #4 abc\n", "", "modeler: script.txt: line 2: set: \"abc\" is not a whole number"},
      {"run\nset #6 1e999\n", "", "modeler: script.txt: line 2: set: \"1e999\" is not a number"},
      {"run\nset #99 1\n", "",
       "modeler: script.txt: line 2: set: panel \"Test panel\" has no control #99"},
      {"run\nset \"Data Type\" 2\n", "",
       "modeler: script.txt: line 2: set: no item 2 (there are 2)"},
      {"run\nset \"Data Type\" USGS\n", "",
       "modeler: script.txt: line 2: set: no item \"USGS\" (items: \"GSI MEM\", \"USGS DEM\")"},
      {"run\nset \"Data Type\" 1\nset \"Center Longitude\" \"(km)\" 5\n", "",
       "modeler: script.txt: line 3: set: control #6 is ghosted"},
      {"run\npress \"Data Type\"\n", "",
       "modeler: script.txt: line 2: press: control #1 is not a button"},
      {"run\nset \"Advanced option\" 1\n", "",
       "modeler: script.txt: line 2: set: a button takes no value: press it"},
      {"run\nhold-escape 1\npress OK\nmouse press 1 1\n", "",
       "modeler: script.txt: line 4: mouse: panel \"Please push a OK key, if you want to "
       "cancel.\" does not track the mouse"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script + " " + c.args);
    const bool args_name_module = c.args.find("--module") != std::string::npos;
    const Outcome o = args_name_module ? run(c.script, c.args) : run_test_module(c.script);
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.reason[0] == '\0') continue;
    ASSERT_FALSE(o.err.empty());
    // The reason is the last line, and the only one from the host itself.
    const std::string last = o.err.substr(o.err.rfind('\n', o.err.size() - 2) + 1);
    EXPECT_NE(last.find(c.reason), std::string::npos) << o.err;
    EXPECT_EQ(count_of(o.err, "modeler: "), 1) << o.err;
  }
}

TEST_F(BatchHost, ScriptErrorsStopBeforeAnythingRuns) {
  const Outcome o = run_test_module("run\npress Cancel\nrun\npress Kancel now\nbogus\n");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.out.find("run 1"), std::string::npos) << o.out;
}

TEST_F(BatchHost, MissingScriptAndBadCommandLine) {
  const Outcome o =
      test_support::run_process("'" + kBin + "/modeler' --batch /nonexistent/script.txt");
  const std::string line = o.err.substr(0, o.err.find('\n') + 1);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(line,
            "modeler: --batch: cannot read script '/nonexistent/script.txt': No such file or "
            "directory\n");

  EXPECT_EQ(test_support::run_process("'" + kBin + "/modeler' --frob").status, 2);
  EXPECT_EQ(test_support::run_process("'" + kBin + "/modeler' --batch").status, 2);
}

/* ---- Panels ------------------------------------------------------------------------------ */

// Unlabelled fields are named by the row text painted left of the row and by the heading
// beside them; a blank-led text labels the field after it; a choice with no text by its items.
TEST_F(BatchHost, DumpNamesControlsAsAPersonReadsThem) {
  const Outcome o = run_test_module("run\ndump\npress Cancel\n");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string expected =
      "panel \"Test panel\"\n"
      "#1 \"Data Type\" = \"GSI MEM\"\n"
      "#2 \"Data Directory\" = \"\"\n"
      "#3 \"Center Longitude\" = \" East\"\n"
      "#4 \"Center Longitude\" \"(deg)\" = 140\n"
      "#5 \"Center Longitude\" \"(min)\" = 52\n"
      "#6 \"Center Longitude\" \"(km)\" = 80\n"
      "#7 \"Mesh resolution Long.\" = 50\n"
      "#8 \"Mesh resolution Long.\" \"Lat.\" = 50\n"
      "#9 \"Scale  X\" = 1\n"
      "#10 \"Scale  X\" \"Y\" = 1\n"
      "#11 \"Advanced option\" (button)\n"
      "#12 \"Return code\" = 0\n"
      "#13 (canvas)\n"
      "#14 \"Selct/Zoom/Move\" = \"Selct\"\n";
  EXPECT_NE(o.out.find(expected), std::string::npos) << o.out;
}

// Each way of naming a control and of giving a value reaches the module as typing would:
// the control's event runs with its user data, and the module reads the value back.
TEST_F(BatchHost, SetAddressesControlsAndRunsTheirEvents) {
  const Outcome o = run_test_module(
      "run\n"
      "set \"Data Type\" \"  USGS DEM \"\n"          // item text, blanks around ignored
      "set Data Directory /data/dem dir/\n"          // unquoted name, value of two words
      "set \"Center Longitude\" West\n"              // the row's first field: row text alone
      "set \"Center Longitude\" \"(deg)\" 12\n"      // row text and heading
      "set #5 7\n"                                   // creation number
      "set \"Mesh resolution Long.\" 5\n"            // limited by the module to 10
      "set \"Mesh resolution Long.\" \"Lat.\" 60\n"  // blank-led label of the field after it
      "set \"Scale  X\" \"Y\" 2.5\n"
      "set Selct/Zoom/Move 2\n"  // item index
      "press OK\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("event #1 data=ok\nevent #2 data=ok\nevent #3 data=ok\nevent #4 data=ok\n"
                       "event #5 data=ok\nevent #7 data=ok\nevent #8 data=ok\nevent #10 "
                       "data=ok\nevent #14 data=ok\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("values type=1 dir=/data/dem dir/ west=1 deg=12 min=7 km=80 mesh=10,60 "
                       "scale=1,2.5 mode=2"),
            std::string::npos)
      << o.out;
}

TEST_F(BatchHost, TwoRunsKeepTheModulesSettings) {
  const Outcome o = run_test_module(
      "run\nset #4 33\nset \"Data Type\" \"USGS DEM\"\npress OK\n"
      "run\ndump\npress OK\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(count_of(o.out, "values type=1 dir= west=0 deg=33 "), 2) << o.out;
  EXPECT_NE(o.out.find("#4 \"Center Longitude\" \"(deg)\" = 33\n"), std::string::npos);
  EXPECT_NE(o.out.find("#6 \"Center Longitude\" \"(km)\" = 80 (ghosted)\n"), std::string::npos);
  EXPECT_NE(o.out.find("run 1: "), std::string::npos);
  EXPECT_NE(o.out.find("run 2: "), std::string::npos);
}

// Each run adds the module's triangle to the host's mesh, which --save writes at the end.
TEST_F(BatchHost, SummaryAfterEachRunAndSaveAtTheEnd) {
  const Outcome o =
      run_test_module("run\npress OK\nrun\npress Cancel\nrun\npress OK\n", "--save mesh.obj");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("run 1: 3 points, 1 polygons\nrun 2 "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("run 2: 3 points, 1 polygons\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("run 3: 6 points, 2 polygons\n"), std::string::npos) << o.out;
  const std::string obj = read_file(dir_ + "/mesh.obj");
  EXPECT_EQ(count_of(obj, "\nv "), 6) << obj;

  // -q: the mesh is saved all the same, without the host's summary.
  const Outcome quiet = run_test_module("run\npress OK\n", "-q --save quiet.obj");
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out.find("run 1: "), std::string::npos) << quiet.out;
  EXPECT_EQ(count_of(read_file(dir_ + "/quiet.obj"), "\nv "), 3);

  // A folder that takes no file is known before the script runs.
  const Outcome bad = run_test_module("run\npress OK\n", "--save no/such/dir/mesh.obj");
  EXPECT_EQ(bad.status, 4);
  EXPECT_EQ(bad.err,
            "modeler: --save: 'no/such/dir/mesh.obj': no folder 'no/such/dir' (No such file or "
            "directory)\n");
  // A failed script saves nothing.
  const Outcome failed = run_test_module("run\nset Nope 1\n", "--save failed.obj");
  EXPECT_EQ(failed.status, 3);
  EXPECT_NE(access((dir_ + "/failed.obj").c_str(), F_OK), 0);
}

// A script that ends without a mesh (cancelled, no run, a failed run) must not put an empty
// mesh in place of a good one: exit 1 and the file as it was.
TEST_F(BatchHost, NothingMadeLeavesTheSavedMeshAlone) {
  struct Case {
    const char *script;
    const char *save;
    int status;
  } cases[] = {
      {"run\npress Cancel\n", "mesh.obj", 1},
      {"# nothing to run\n", "mesh.glb", 1},
      {"run\nset \"Return code\" 7\npress OK\n", "mesh.obj", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script);
    const std::string good = "an earlier mesh\n";
    std::ofstream(dir_ + "/" + c.save, std::ios::binary) << good;
    const Outcome o = run_test_module(c.script, std::string("--save ") + c.save);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(read_file(dir_ + "/" + c.save), good);
    EXPECT_NE(access((dir_ + "/mesh.mtl").c_str(), F_OK), 0);
  }
  const Outcome o = run_test_module("run\npress Cancel\n", "--save mesh.obj");
  EXPECT_NE(o.err.find("modeler: no mesh was made (no data in the area, or the run was "
                       "cancelled); mesh.obj was not written\n"),
            std::string::npos)
      << o.err;
}

TEST_F(BatchHost, UnansweredPanelIsCancelledAndSaidSo) {
  const Outcome o = run_test_module("run\nrun\nset #4 1\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(count_of(o.err,
                     "info: panel \"Test panel\" cancelled: the script has no action for "
                     "it\n"),
            2)
      << o.err;
  EXPECT_EQ(count_of(o.out, "panel cancelled\n"), 2) << o.out;
}

TEST_F(BatchHost, MessagesGoToStderrWithTheSecondLineIndented) {
  const Outcome o = run_test_module("run\npress OK\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("info: Values read\n      second line\n"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("run 1: "), std::string::npos);
}

TEST_F(BatchHost, MouseQualifiersAsTheHostSendsThem) {
  const Outcome o = run_test_module(
      "run\nmouse press 130 190\nmouse move 131 191\nmouse release 132 192\n"
      "mouse press 1 2 ctrl alt\nmouse release 3 4 other\nmouse move 5 6 other ctrl\n"
      "press Cancel\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("mouse button q=0xa0 x=130 y=190\n"
                       "mouse move q=0x20 x=131 y=191\n"
                       "mouse button q=0x20 x=132 y=192\n"
                       "mouse button q=0xa5 x=1 y=2\n"
                       "mouse button q=0x40 x=3 y=4\n"
                       "mouse move q=0x41 x=5 y=6\n"),
            std::string::npos)
      << o.out;
}

TEST_F(BatchHost, FormPanelByLabels) {
  const Outcome o = run_test_module(
      "run\npress Advanced option\n"
      "dump\n"
      "set Sea level 12.5\nset Ramp 0.5 0.25 1\nset \"Surface name on land\" bare rock\n"
      "set \"Named surface\" 0\n"
      "dump\n"
      "press Reset\n"
      "press OK\n"
      "press OK\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("form \"Options\"\n#1 \"Sea level\" = 0\n#2 \"Triangulation\" = 1\n"
                       "#3 \"Named surface\" = 1\n#4 \"Surface name on land\" = \"land\"\n"
                       "#5 \"Reset\" (button)\n#6 \"Ramp\" = 0 0 1\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("#4 \"Surface name on land\" = \"bare rock\" (disabled)\n"),
            std::string::npos);
  EXPECT_NE(o.out.find("form change 1 event 1\nform change 6 event 1\nform change 4 event 1\n"
                       "form change 3 event 1\n"),
            std::string::npos);
  EXPECT_NE(o.out.find("form button 5\nform ok\n"), std::string::npos);
  EXPECT_NE(o.out.find("sea=0 tri=1 named=0 land=bare rock ramp=0.5,0.25,1"), std::string::npos)
      << o.out;

  const Outcome refused = run_test_module(
      "run\npress Advanced option\nset \"Named surface\" 0\nset \"Surface name on land\" x\n");
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.err.find("line 4: set: \"Surface name on land\" is disabled"),
            std::string::npos)
      << refused.err;
  const Outcome not_switch = run_test_module("run\npress Advanced option\nset Triangulation 2\n");
  EXPECT_NE(not_switch.err.find("line 3: set: a switch takes 1 or 0, not 2"), std::string::npos);
}

/* ---- The abort key ----------------------------------------------------------------------- */

// The module polls like the readers do: Escape down opens the cancel panel twice, and the
// second answer decides.
TEST_F(BatchHost, EscapeAndTheCancelPanel) {
  struct Case {
    const char *answers;
    bool aborted;
  } cases[] = {
      {"press Cancel\npress Cancel\n", false},
      {"press OK\npress OK\n", true},
      {"press OK\npress Cancel\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answers);
    const Outcome o = run_test_module(std::string("run\nhold-escape 1\npress OK\n") + c.answers);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(count_of(o.err, "info: Cancel OK!!\n"), c.aborted ? 1 : 0) << o.err;
    EXPECT_EQ(count_of(o.out, "read all\n"), c.aborted ? 0 : 1) << o.out;
  }
  // Escape held for one poll only: the next polls read it up.
  const Outcome once = run_test_module("run\nhold-escape 1\npress OK\npress Cancel\n");
  EXPECT_EQ(once.status, 0);
  EXPECT_NE(once.err.find("info: panel \"Please push a OK key, if you want to cancel.\" "
                          "cancelled: the script has no action for it"),
            std::string::npos)
      << once.err;
  EXPECT_EQ(count_of(once.out, "read all\n"), 1);
}

TEST_F(BatchHost, ImagesDirectoryDefaultsToTheWorkingDirectory) {
  const Outcome o = run_test_module("run\npress Cancel\n");
  EXPECT_NE(o.out.find("run 1 images=" + dir_ + "\n"), std::string::npos) << o.out;
  const Outcome given = run_test_module("run\npress Cancel\n", "--images /some/where");
  EXPECT_NE(given.out.find("run 1 images=/some/where\n"), std::string::npos) << given.out;
}

// Many runs in one process: under the sanitizer build, a leak in the host fails the exit.
TEST_F(BatchHost, AThousandRunsOfTheTestModule) {
  std::string script;
  for (int i = 0; i < 500; i++) script += "run\npress Cancel\n";
  for (int i = 0; i < 500; i++)
    script += "run\npress Advanced option\npress OK\nhold-escape 1\npress OK\npress OK\npress OK\n";
  const Outcome o = run_test_module(script);
  ASSERT_EQ(o.status, 0) << o.err.substr(0, 2000);
  EXPECT_NE(o.out.find("run 1000: "), std::string::npos);
  EXPECT_EQ(count_of(o.err, "info: Cancel OK!!\n"), 500);
}

/* ---- Orogena itself ---------------------------------------------------------------------- */

TEST_F(BatchHost, OrogenaWithoutRasterServicesSaysOnlyThat) {
  const Outcome o = run("run\n", "--withhold RasterServices");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "error: Can't Open Global Function.\n");
  const Outcome silent = run("run\n", "--withhold \"Info Messages 2\"");
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.err, "");
}

// Each run allocates and releases both preview images: under the sanitizer build a leak of
// any run fails the exit.
TEST_F(BatchHost, AThousandRunsOfOrogenaCancelledAtThePanel) {
  std::string script;
  for (int i = 0; i < 1000; i++) script += "run\n";
  const Outcome o = run(script, "");
  ASSERT_EQ(o.status, 0) << o.err.substr(0, 2000);
  EXPECT_NE(o.out.find("run 1000: 0 points, 0 polygons\n"), std::string::npos);
}

// Every control of the area panel gets a name of its own from the painted row texts.
TEST_F(BatchHost, OrogenaAreaPanelNames) {
  const Outcome o = run("run\ndump\npress Cancel\n", "");
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char *line : {
           "#1 \"Data Type\" = \"GSI MEM\"\n",
           "#2 \"Data Directory\" = \"\"\n",
           "#3 \"Coordinate\" = \"PROJECTION\"\n",
           "#4 \"Center Longitude\" = \" East\"\n",
           "#6 \"Center Longitude\" \"(min)\" = 52\n",
           "#8 \"Center Latitude\" = \"North\"\n",
           "#11 \"Center Latitude\" \"(sec)\" = 15\n",
           "#12 \"Longitude Width\" \"(deg)\" = 1\n",
           "#19 \"Latitude Width\" \"(km)\" = 120\n",
           "#20 \"Mesh resolution Long.\" = 50\n",
           "#21 \"Mesh resolution Long.\" \"Lat.\" = 50\n",
           "#22 \"Scale  X\" = 1\n",
           "#24 \"Scale  X\" \"Z\" = 1\n",
           "#25 \"Advanced option\" (button)\n",
           "#26 (canvas)\n",
           "#27 \"Selct/Zoom/Move\" = \"Selct\"\n",
       }) {
    EXPECT_NE(o.out.find(line), std::string::npos) << line << o.out;
  }
  // Names are unique: each dump line's name part appears once.
  std::istringstream lines(o.out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '#') continue;
    const size_t space = line.find(' ');
    const size_t end = line.find(" = ");
    if (space == std::string::npos || end == std::string::npos) continue;
    const std::string name = line.substr(space + 1, end - space - 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
    names.push_back(name);
  }
  EXPECT_EQ(names.size(), 25u);  // all but the button and the canvas
}

TEST_F(BatchHost, OrogenaKeepsEditsFromRunToRunAndChecksOk) {
  const Outcome o =
      run("run\nset \"Center Longitude\" \"(min)\" 30\nset \"Mesh resolution Long.\" 5\n"
          "press Cancel\n"
          "run\ndump\npress OK\n"
          "run\nset \"Data Directory\" " +
              dir_ + "/\npress OK\n",
          "");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("#6 \"Center Longitude\" \"(min)\" = 30\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("#20 \"Mesh resolution Long.\" = 10\n"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("error: Not Set Data Directory\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("error: No data !!\n"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("run 3: 0 points, 0 polygons\n"), std::string::npos);
}

TEST_F(BatchHost, OrogenaAbortedWhileReading) {
  std::string script;
  for (int i = 0; i < 20; i++)
    script +=
        "hold-escape 1\nrun\nset \"Data Directory\" " + dir_ + "/\npress OK\npress OK\npress OK\n";
  const Outcome o = run(script, "");
  ASSERT_EQ(o.status, 0) << o.err.substr(0, 2000);
  EXPECT_EQ(count_of(o.err, "info: Cancel OK!!\n"), 20);
  EXPECT_EQ(count_of(o.err, "No data"), 0);
}

}  // namespace
