// A command run through /bin/sh to its end, its standard output and error captured apart.
//
//   test_support::ProcessResult r = test_support::run_process("'" + bin + "' --batch s.txt", dir);
//   EXPECT_EQ(r.status, 0) << r.err;
//
// Standard input is /dev/null; the command runs in `dir` when one is given.
#ifndef TESTS_SUPPORT_PROCESS_H
#define TESTS_SUPPORT_PROCESS_H

#include <string>

namespace test_support {

struct ProcessResult {
  bool exited = false;  // false: killed by a signal, or never started
  int status = -1;      // the exit status when it exited, else -1
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::string &command, const std::string &dir = "");

}  // namespace test_support

#endif
