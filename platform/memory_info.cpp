#include "platform/memory_info.h"

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

static const unsigned long long kUnknown = (unsigned long long)-1;
static unsigned long long g_test_answer = kUnknown;

// Where /proc and /sys are: "" for the real ones, a folder of look-alikes in tests.
static char g_root[1024] = "";

static FILE *open_system_file(const char *path) {
  char full[2048];
  int n = snprintf(full, sizeof full, "%s%s", g_root, path);
  if (n < 0 || (size_t)n >= sizeof full) return NULL;
  return fopen(full, "r");
}

// MemAvailable counts free memory plus the caches the kernel can drop.
static unsigned long long system_available(void) {
  unsigned long long bytes = kUnknown;
  FILE *f = open_system_file("/proc/meminfo");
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
  FILE *f = open_system_file("/proc/self/statm");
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

/* ---- The control group's limit -------------------------------------------------------- */

// A container's memory limit is its control group's: past it the kernel kills the process,
// however much the machine has free. Version 2 keeps one tree (memory.max, memory.current);
// version 1 a tree per controller (memory.limit_in_bytes, memory.usage_in_bytes). Each folder
// from the process's group up to the root may set a limit; the tightest counts. The usage
// includes file caches the kernel drops before it kills, so those count as free.

typedef struct CgroupFiles {
  const char *mount; /* the tree's folder */
  const char *limit; /* the limit's file: a number, or "max" */
  const char *usage; /* what the group uses now */
  const char *cache; /* the line of memory.stat that counts droppable file cache */
} CgroupFiles;

static const CgroupFiles kCgroupV2 = {"/sys/fs/cgroup", "memory.max", "memory.current",
                                      "inactive_file"};
static const CgroupFiles kCgroupV1 = {"/sys/fs/cgroup/memory", "memory.limit_in_bytes",
                                      "memory.usage_in_bytes", "total_inactive_file"};

// Version 1 writes "no limit" as a number near 2^63.
#define CGROUP_NO_LIMIT (1ull << 60)

static int read_number(const char *path, unsigned long long *value) {
  FILE *f = open_system_file(path);
  if (f == NULL) return 0;
  char text[64];
  int ok = fgets(text, sizeof text, f) != NULL && sscanf(text, "%llu", value) == 1;
  fclose(f);
  return ok;
}

static unsigned long long stat_field(const char *path, const char *name) {
  FILE *f = open_system_file(path);
  if (f == NULL) return 0;
  char line[256];
  unsigned long long value = 0;
  size_t length = strlen(name);
  while (fgets(line, sizeof line, f) != NULL) {
    if (strncmp(line, name, length) == 0 && line[length] == ' ' &&
        sscanf(line + length + 1, "%llu", &value) == 1)
      break;
  }
  fclose(f);
  return value;
}

// What the limit of the folder DIR (below the tree's mount) leaves, or kUnknown.
static unsigned long long left_in_group(const CgroupFiles *tree, const char *dir) {
  char path[1536];
  unsigned long long limit = 0, usage = 0;
  int n = snprintf(path, sizeof path, "%s%s/%s", tree->mount, dir, tree->limit);
  if (n < 0 || (size_t)n >= sizeof path || !read_number(path, &limit)) return kUnknown;
  if (limit >= CGROUP_NO_LIMIT) return kUnknown;  // "max" does not read as a number either
  n = snprintf(path, sizeof path, "%s%s/%s", tree->mount, dir, tree->usage);
  if (n < 0 || (size_t)n >= sizeof path || !read_number(path, &usage)) return kUnknown;
  n = snprintf(path, sizeof path, "%s%s/memory.stat", tree->mount, dir);
  unsigned long long cache = n > 0 && (size_t)n < sizeof path ? stat_field(path, tree->cache) : 0;
  usage = cache < usage ? usage - cache : 0;
  return usage < limit ? limit - usage : 0;
}

// The tightest limit from the group's folder up to the tree's root. Inside a container the
// group's path names a folder of the host's tree that is not mounted: the root is then the
// container's own group.
static unsigned long long left_in_tree(const CgroupFiles *tree, const char *group) {
  char dir[1024];
  int n = snprintf(dir, sizeof dir, "%s", strcmp(group, "/") == 0 ? "" : group);
  if (n < 0 || (size_t)n >= sizeof dir) dir[0] = '\0';
  unsigned long long left = kUnknown;
  for (;;) {
    unsigned long long here = left_in_group(tree, dir);
    if (here < left) left = here;
    char *slash = strrchr(dir, '/');
    if (slash == NULL) break;
    *slash = '\0';
  }
  return left;
}

static unsigned long long cgroup_left(void) {
  FILE *f = open_system_file("/proc/self/cgroup");
  if (f == NULL) return kUnknown;
  char line[1024];
  char v1_group[1024] = "", v2_group[1024] = "";
  while (fgets(line, sizeof line, f) != NULL) {
    line[strcspn(line, "\n")] = '\0';
    // hierarchy-id:controllers:path
    char *first = strchr(line, ':');
    char *second = first == NULL ? NULL : strchr(first + 1, ':');
    if (second == NULL) continue;
    *second = '\0';
    const char *controllers = first + 1, *group = second + 1;
    if (controllers[0] == '\0' && first == line + 1 && line[0] == '0') {
      snprintf(v2_group, sizeof v2_group, "%s", group);
      continue;
    }
    // A list of controllers, separated by commas: is "memory" one of them?
    for (const char *at = controllers; (at = strstr(at, "memory")) != NULL; at += 6) {
      int starts = at == controllers || at[-1] == ',';
      int ends = at[6] == '\0' || at[6] == ',';
      if (starts && ends) snprintf(v1_group, sizeof v1_group, "%s", group);
    }
  }
  fclose(f);
  if (v1_group[0] != '\0') return left_in_tree(&kCgroupV1, v1_group);
  if (v2_group[0] != '\0') return left_in_tree(&kCgroupV2, v2_group);
  return kUnknown;
}

/* ---- The answer ----------------------------------------------------------------------- */

unsigned long long platform_available_memory(void) {
  if (g_test_answer != kUnknown) return g_test_answer;
  unsigned long long bytes = system_available();
  unsigned long long group = cgroup_left();
  if (group < bytes) bytes = group;
  unsigned long long as = left_under(RLIMIT_AS, 0);     /* statm: total program size */
  unsigned long long data = left_under(RLIMIT_DATA, 5); /* statm: data + stack */
  if (as < bytes) bytes = as;
  if (data < bytes) bytes = data;
  return bytes;
}

void platform_set_available_memory_for_test(unsigned long long bytes) {
  g_test_answer = bytes;
}

void platform_set_system_root_for_test(const char *root) {
  snprintf(g_root, sizeof g_root, "%s", root == NULL ? "" : root);
}
