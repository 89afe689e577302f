// Checks of what happens when file permissions refuse: as root nothing is refused, so the
// check runs in a child process that has given root up for user nobody.
//
//   TEST(Reader, UnreadableFile) {
//     ... make the file, chmod it 0 ...
//     if (!test_support::run_unprivileged([&] { EXPECT_...; }, file))
//       GTEST_SKIP() << "cannot play a user whom permissions stop";
//   }
//
// Not root: `check` simply runs here. Root: it runs in the child, whose failures are printed
// there and fail the test here. Whatever the check needs must be reachable by nobody (the
// folders on the way open to everyone). What the check changes in memory stays in the child.
#ifndef TESTS_SUPPORT_UNPRIVILEGED_H
#define TESTS_SUPPORT_UNPRIVILEGED_H

#include <functional>
#include <string>

namespace test_support {

// False, with `check` not run, when root cannot be given up or when `must_be_refused` (a file
// or folder) can still be read afterwards: the caller skips.
bool run_unprivileged(const std::function<void()> &check, const std::string &must_be_refused = "");

}  // namespace test_support

#endif
