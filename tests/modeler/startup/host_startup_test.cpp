// What the host stand-in loads before any work: batch runs, the one-line import and --help
// start without the windowed front and so without any GUI library or shared C++ runtime; the
// windowed front, when its program is missing, ends with a message that says so instead of a
// crash.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kBin = TEST_BIN_DIR;

// Libraries only the windowed front may bring in: the GUI, and the shared C++ runtime that it
// needs and the batch host has linked in.
const char *const kGuiLibraries[] = {
    "libfltk",   "libX11", "libxcb", "libXft", "libfontconfig", "libfreetype", "libGL",
#ifdef HOST_RUNTIME_LINKED_IN
    "libstdc++",
#endif
};

TEST(HostStartup, BatchRunsLoadNoGuiLibrary) {
  test_support::TempDir dir{"host_startup"};
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir / "cancel.txt") << "run\npress Cancel\n";
  const struct {
    const char *args;
    int status;
  } cases[] = {{"--help", 0}, {"import --help", 0}, {"--batch cancel.txt", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args);
    // The dynamic linker names every library it starts, on stderr.
    const auto r =
        test_support::run_process("LD_DEBUG=libs '" + kBin + "/modeler' " + c.args, dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.status) << r.err;
    ASSERT_NE(r.err.find("calling init"), std::string::npos) << "no record of the libraries";
    for (const char *gui : kGuiLibraries) EXPECT_EQ(r.err.find(gui), std::string::npos) << gui;
  }
}

TEST(HostStartup, AMissingWindowProgramIsToldNotCrashedOn) {
  test_support::TempDir dir{"host_startup"};
  ASSERT_FALSE(dir.path().empty());
  // The host alone in a folder: its libraries are found through its build path.
  const auto copy = test_support::run_process("cp '" + kBin + "/modeler' .", dir.path());
  ASSERT_EQ(copy.status, 0) << copy.err;
  const auto r = test_support::run_process("DISPLAY=:0 ./modeler", dir.path());
  ASSERT_TRUE(r.exited) << "killed by a signal";
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(dir / "modeler-window"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--batch"), std::string::npos) << r.err;
}

}  // namespace
