// The types tests/support/limits.h names; Windows has no resource limits to set with them.
#ifndef TESTS_WIN32_SYS_RESOURCE_H
#define TESTS_WIN32_SYS_RESOURCE_H

typedef unsigned long long rlim_t;
struct rlimit {
  rlim_t rlim_cur;
  rlim_t rlim_max;
};

#endif
