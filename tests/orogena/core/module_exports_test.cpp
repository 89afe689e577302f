// The loaded module shows the host its descriptor and nothing else: any other exported name
// could bind to, or be bound by, a like-named function of the host or another module.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

TEST(ModuleExports, OnlyTheDescriptor) {
  const std::string module = std::string(TEST_BIN_DIR) + "/orogena.so";
  const test_support::ProcessResult r =
      test_support::run_process("nm -D --defined-only '" + module + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.rfind(' ');
    if (space != std::string::npos) names.push_back(line.substr(space + 1));
  }
  EXPECT_EQ(names, std::vector<std::string>{"_mod_descrip"}) << r.out;
}

}  // namespace
