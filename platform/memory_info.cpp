#include "platform/memory_info.h"

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

static const unsigned long long kUnknown = (unsigned long long)-1;
static unsigned long long g_test_answer = kUnknown;

// MemAvailable counts free memory plus the caches the kernel can drop; a cgroup limit, when
// there is one, bounds it further.
static unsigned long long system_available(void) {
  unsigned long long bytes = kUnknown;
  FILE *f = fopen("/proc/meminfo", "r");
  if (f != NULL) {
    char line[256];
    while (fgets(line, sizeof line, f) != NULL) {
      unsigned long long kib = 0;
      if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
        bytes = kib * 1024ull;
        break;
      }
    }
    fclose(f);
  }
  if (bytes == kUnknown) {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) bytes = (unsigned long long)pages * (unsigned long long)page;
  }
  return bytes;
}

static unsigned long long limit_of(int resource) {
  struct rlimit rl;
  if (getrlimit(resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return kUnknown;
  return (unsigned long long)rl.rlim_cur;
}

unsigned long long platform_available_memory(void) {
  if (g_test_answer != kUnknown) return g_test_answer;
  unsigned long long bytes = system_available();
  unsigned long long as = limit_of(RLIMIT_AS);
  unsigned long long data = limit_of(RLIMIT_DATA);
  if (as < bytes) bytes = as;
  if (data < bytes) bytes = data;
  return bytes;
}

void platform_set_available_memory_for_test(unsigned long long bytes) {
  g_test_answer = bytes;
}
