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

// What a limit leaves: the limit less what the process already uses of it (address space, or
// data and stack).
static unsigned long long left_under(int resource, int statm_field) {
  struct rlimit rl;
  if (getrlimit(resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return kUnknown;
  unsigned long long used = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f != NULL) {
    unsigned long long fields[7] = {0, 0, 0, 0, 0, 0, 0};
    if (fscanf(f, "%llu %llu %llu %llu %llu %llu %llu", &fields[0], &fields[1], &fields[2],
               &fields[3], &fields[4], &fields[5], &fields[6]) == 7) {
      long page = sysconf(_SC_PAGESIZE);
      used = fields[statm_field] * (unsigned long long)(page > 0 ? page : 4096);
    }
    fclose(f);
  }
  unsigned long long limit = (unsigned long long)rl.rlim_cur;
  return used < limit ? limit - used : 0;
}

unsigned long long platform_available_memory(void) {
  if (g_test_answer != kUnknown) return g_test_answer;
  unsigned long long bytes = system_available();
  unsigned long long as = left_under(RLIMIT_AS, 0);     /* statm: total program size */
  unsigned long long data = left_under(RLIMIT_DATA, 5); /* statm: data + stack */
  if (as < bytes) bytes = as;
  if (data < bytes) bytes = data;
  return bytes;
}

void platform_set_available_memory_for_test(unsigned long long bytes) {
  g_test_answer = bytes;
}
