/*
 * dir_list.h - directory listing by wildcard pattern, with the semantics the readers rely on.
 *
 * A pattern is a directory prefix plus a name pattern: everything up to the last path
 * separator names the directory (empty: the working directory), the rest is matched against
 * each entry's name byte for byte. "*.*" lists every entry, "." and ".." included;
 * "DEM*.*" lists the entries whose names begin with "DEM". Entries come in the order the file
 * system gives them.
 */
#ifndef PLATFORM_DIR_LIST_H
#define PLATFORM_DIR_LIST_H

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_NAME_MAX 256

typedef struct platform_dir_entry {
  char name[PLATFORM_NAME_MAX];
  int is_dir; /* a directory (a symbolic link counts as what it points to) */
} platform_dir_entry;

typedef struct platform_find platform_find; /* opaque */

/* Starts a listing and gives its first matching entry; null when the listing cannot be
 * started or nothing matches. */
platform_find *platform_find_first(const char *pattern, platform_dir_entry *entry);

/* The next matching entry: 0, or non-zero at the end of the listing. */
int platform_find_next(platform_find *find, platform_dir_entry *entry);

/* Ends a listing; null is allowed. */
void platform_find_close(platform_find *find);

#ifdef __cplusplus
}
#endif

#endif
