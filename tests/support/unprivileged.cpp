/*
 * Runs a check in place when the effective user is not root, and otherwise in a forked child that
 * drops its groups and ids first. The child's exit status carries the outcome: 77 means the check
 * was not run, 0 that it passed, and anything else fails the current test.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

const uid_t kNobody = 65534;
const int kCannotDrop = 77;

int failed_parts() {
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return 0;
  const ::testing::TestResult *result = info->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); i++)
    if (result->GetTestPartResult(i).failed()) failed++;
  return failed;
}

}  // namespace

bool run_unprivileged(const std::function<void()> &check, const std::string &must_be_refused) {
  if (geteuid() != 0) {
    check();
    return true;
  }
  // Output still buffered at the fork would be printed by both processes.
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Groups go first, because after setuid the process may no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 || getuid() == 0)
      _exit(kCannotDrop);
    if (!must_be_refused.empty() && access(must_be_refused.c_str(), R_OK) == 0) _exit(kCannotDrop);
    // The child inherits failures recorded before the fork, so only an increase counts against the
    // check.
    const int before = failed_parts();
    check();
    fflush(nullptr);
    _exit(failed_parts() > before ? 1 : 0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      ADD_FAILURE() << "lost the unprivileged check's process";
      return true;
    }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the check run as user nobody failed (its messages are above)";
  return true;
}

}  // namespace test_support
