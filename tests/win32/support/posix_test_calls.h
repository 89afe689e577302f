/*
 * posix_test_calls.h - the POSIX calls some shared tests make to set up what Windows cannot
 * have (symbolic links made without privilege, FIFOs, resource limits). Here they fail with
 * ENOSYS; the tests that need them are left out of the Windows run by name
 * (tests/win32/windows_tests.cmake), and the rest of their files still run.
 */
#ifndef TESTS_WIN32_POSIX_TEST_CALLS_H
#define TESTS_WIN32_POSIX_TEST_CALLS_H

#include <errno.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
#include <direct.h>

inline int symlink(const char *, const char *) {
  errno = ENOSYS;
  return -1;
}
inline int mkfifo(const char *, int) {
  errno = ENOSYS;
  return -1;
}
inline int lstat(const char *path, struct stat *st) {
  return stat(path, st);
}
inline int mkdir(const char *path, int) {
  return _mkdir(path);
}
#ifndef S_ISLNK
#define S_ISLNK(m) 0
#endif
#define RLIMIT_NOFILE 7
inline int getrlimit(int, struct rlimit *) {
  errno = ENOSYS;
  return -1;
}
inline int setrlimit(int, const struct rlimit *) {
  errno = ENOSYS;
  return -1;
}
#endif

#endif
