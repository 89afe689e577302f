#include "orogena/sources/data_search.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

// The wanted name while a search runs, the full path of the match at its end. Only one
// search runs at a time.
static char g_search_path[SEARCH_PATH_SIZE];

int find_data_file(ImportContext *ctx) {
  if (copy_text(g_search_path, sizeof g_search_path, ctx->file_path) != 0) return 1;
  char root[SEARCH_PATH_SIZE];
  if (copy_text(root, sizeof root, ctx->data_dir) != 0) return 1;
  if (search_directory(root, 0) != 0) return 1;
  // A path that does not fit file_path whole is not handed on: a cut path would name
  // another file.
  if (strlen(g_search_path) >= sizeof ctx->file_path) return 1;
  copy_text(ctx->file_path, sizeof ctx->file_path, g_search_path);
  return 0;
}

int search_directory(const char *directory, int depth) {
  depth++;
  if (depth > SEARCH_MAX_DEPTH) return 1;

  // One buffer per level: first the listing pattern, then each subfolder's path.
  char path[SEARCH_PATH_SIZE];
  int n = snprintf(path, sizeof path, "%s*.*", directory);
  if (n < 0 || (size_t)n >= sizeof path) return 1;
  platform_dir_entry entry;
  platform_find *find = platform_find_first(path, &entry);
  if (find == NULL) return 1;

  int result = 1;
  do {
    if (match_entry(&entry, directory) == 0) {
      result = 0;
      break;
    }
    if (!entry.is_dir || entry.name[0] == '.') continue;
    n = snprintf(path, sizeof path, "%s%s" PLATFORM_SEP_STR, directory, entry.name);
    if (n < 0 || (size_t)n >= sizeof path) continue;  // too deep a path to name: passed over
    if (search_directory(path, depth) == 0) {
      result = 0;
      break;
    }
  } while (platform_find_next(find, &entry) == 0);
  platform_find_close(find);
  return result;
}

int match_entry(const platform_dir_entry *entry, const char *directory) {
  if (entry->is_dir) return 1;
  if (strcmp(entry->name, g_search_path) != 0) return 1;
  char full[SEARCH_PATH_SIZE];
  int n = snprintf(full, sizeof full, "%s%s", directory, entry->name);
  if (n < 0 || (size_t)n >= sizeof full) return 1;  // cannot be named whole: not a match
  memcpy(g_search_path, full, (size_t)n + 1);
  return 0;
}

// Only a regular file is data: a pipe would block the open or the reads for ever, and a
// folder opens on POSIX but cannot be read. The open itself must not wait for a pipe's writer.
int open_data_file(ImportContext *ctx) {
  ctx->file = NULL;
  int fd = open(ctx->file_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat st;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (ctx->file = fdopen(fd, "rb")) == NULL) {
    close(fd);
    return 1;
  }
  return 0;
}
