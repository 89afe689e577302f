#include "orogena/sources/data_search.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "platform/file_id.h"
#include "platform/file_open.h"
#include "platform/paths.h"

// The wanted name while a search runs, the full path of the match at its end. Only one
// search runs at a time.
static char g_search_path[SEARCH_PATH_SIZE];

// Folders already entered, by device and inode, with the depth they were entered at. A folder
// reached again (through a link back up, or by two links) is entered again only from nearer
// the data directory, where more levels below it are allowed: a file within the depth limit is
// still found (by its path without the detour), and the work no longer grows as a power of the
// links. When the record is full, further folders go unrecorded; the depth limit still ends
// the search.
#define SEARCH_SEEN_MAX 4096
typedef struct SeenFolder {
  unsigned long long volume;
  unsigned long long index;
  int depth;
} SeenFolder;
static SeenFolder g_seen[SEARCH_SEEN_MAX];
static int g_seen_count;

// The first folder of a search that could not be listed for a reason other than its absence
// (out of descriptors, no permission), so that the search's failure is not taken for a file
// the data set lacks.
static int g_list_error;
static char g_list_error_folder[SEARCH_PATH_SIZE];

// 1 when the folder was searched from this depth or nearer; else records it and gives 0.
static int seen_before(const char *directory, int depth) {
  unsigned long long volume, index;
  if (platform_file_identity(directory, &volume, &index) != 0) return 0;  // the listing says why
  for (int i = 0; i < g_seen_count; i++) {
    if (g_seen[i].volume != volume || g_seen[i].index != index) continue;
    if (g_seen[i].depth <= depth) return 1;
    g_seen[i].depth = depth;
    return 0;
  }
  if (g_seen_count < SEARCH_SEEN_MAX) g_seen[g_seen_count++] = (SeenFolder){volume, index, depth};
  return 0;
}

static int match_entry(const platform_dir_entry *entry, const char *directory);

// Searches `directory` (ending in the separator) and the folders below it; the caller's depth
// is 0 for the root. RESULT_OK when the wanted name was found, else RESULT_CANT_FIND.
static int search_directory(const char *directory, int depth) {
  depth++;
  if (depth > SEARCH_MAX_DEPTH) return RESULT_CANT_FIND;
  if (seen_before(directory, depth)) return RESULT_CANT_FIND;

  // One buffer per level: first the listing pattern, then each subfolder's path.
  char path[SEARCH_PATH_SIZE];
  int n = snprintf(path, sizeof path, "%s*.*", directory);
  if (n < 0 || (size_t)n >= sizeof path) return RESULT_CANT_FIND;
  platform_dir_entry entry;
  errno = 0;
  platform_find *find = platform_find_first(path, &entry);
  if (find == NULL) {
    // A closed folder below the data directory (lost+found) is only passed over; the data
    // directory itself, or a lack of descriptors or memory anywhere, fails the search.
    const int error = errno;
    const int resources = error == EMFILE || error == ENFILE || error == ENOMEM;
    if (error != 0 && error != ENOENT && error != ENOTDIR && (depth == 1 || resources) &&
        g_list_error == 0) {
      g_list_error = error;
      copy_text(g_list_error_folder, sizeof g_list_error_folder, directory);
    }
    return RESULT_CANT_FIND;
  }

  int result = RESULT_CANT_FIND;
  do {
    if (match_entry(&entry, directory) == RESULT_OK) {
      result = RESULT_OK;
      break;
    }
    if (!entry.is_dir || entry.name[0] == OROGENA_SEARCH_HIDDEN_MARK) continue;
    n = snprintf(path, sizeof path, "%s%s" PLATFORM_SEP_STR, directory, entry.name);
    if (n < 0 || (size_t)n >= sizeof path) continue;  // too deep a path to name: passed over
    if (search_directory(path, depth) == RESULT_OK) {
      result = RESULT_OK;
      break;
    }
  } while (platform_find_next(find, &entry) == 0);
  platform_find_close(find);
  return result;
}

// RESULT_OK when the entry is the wanted file, the search buffer then holding directory +
// name; else RESULT_CANT_FIND.
static int match_entry(const platform_dir_entry *entry, const char *directory) {
  if (entry->is_dir) return RESULT_CANT_FIND;
  if (strcmp(entry->name, g_search_path) != 0) return RESULT_CANT_FIND;
  char full[SEARCH_PATH_SIZE];
  int n = snprintf(full, sizeof full, "%s%s", directory, entry->name);
  if (n < 0 || (size_t)n >= sizeof full) return RESULT_CANT_FIND;  // cannot be named whole
  memcpy(g_search_path, full, (size_t)n + 1);
  return RESULT_OK;
}

int find_data_file(ImportContext *ctx) {
  if (copy_text(g_search_path, sizeof g_search_path, ctx->file_path) != 0) return RESULT_CANT_FIND;
  char root[SEARCH_PATH_SIZE];
  if (copy_text(root, sizeof root, ctx->data_dir) != 0) return RESULT_CANT_FIND;
  g_seen_count = 0;
  g_list_error = 0;
  if (search_directory(root, 0) != RESULT_OK) {
    if (g_list_error != 0) {
      char detail[SEARCH_PATH_SIZE + 64];
      snprintf(detail, sizeof detail, "%s (looking for %s)", strerror(g_list_error),
               ctx->file_path);
      show_file_message(ctx, MESSAGE_KIND_WARNING, "folder cannot be read", g_list_error_folder,
                        detail);
    }
    return RESULT_CANT_FIND;
  }
  // A path that does not fit file_path whole is not handed on: a cut path would name
  // another file.
  if (strlen(g_search_path) >= sizeof ctx->file_path) return RESULT_CANT_FIND;
  copy_text(ctx->file_path, sizeof ctx->file_path, g_search_path);
  return RESULT_OK;
}

// Only a regular file is data: a pipe would block the open or the reads for ever, and a
// folder opens on POSIX but cannot be read.
int open_data_file(ImportContext *ctx) {
  ctx->file = platform_fopen_regular(ctx->file_path);
  return ctx->file != NULL ? RESULT_OK : RESULT_CANT_OPEN;
}
