/*
 * replace_file.h - writing a file whole or not at all: write beside, then replace.
 *
 * Every save of the project goes through here, so that a save that fails half-way (full disk,
 * size limit, I/O error, a kill) never destroys the good file an earlier save left at the path.
 * The bytes go to a staged file in the target's folder; commit flushes it to disk and renames it
 * over the target in one step. A replace respects what a plain open of the target would:
 *
 *  - a file the caller may not write is not replaced (EACCES);
 *  - a symbolic link is followed to its target, which is replaced safely; the link stays;
 *  - the replaced file keeps its mode and owner; a new file gets 0666 less the umask;
 *  - staged names are hidden, unique per process and call, and fit the file-name limit;
 *  - a target that is not a regular file (a device such as /dev/null) is written directly;
 *  - where the folder takes no new file, or the owner could not be kept, the bytes are staged
 *    in the temporary folder and copied over the target only once space for them is reserved.
 *
 *   PlatformReplace out;
 *   int err = platform_replace_begin(&out, "terrain.obj");
 *   if (err != 0) ... strerror(err)
 *   fputs("...", out.stream);
 *   err = platform_replace_commit(&out);   // closes the stream in every case
 *
 * Functions return 0 or an errno value; a failed write is reported by finish or commit with
 * the errno of the write itself (ENOSPC, EFBIG, EIO). A record that was begun must be committed or
 * abandoned; both leave it closed and can be called again harmlessly.
 */
#ifndef PLATFORM_REPLACE_FILE_H
#define PLATFORM_REPLACE_FILE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_PATH_SIZE 4096

typedef struct PlatformReplace {
  FILE *stream;                    /* what the caller writes to; NULL when closed */
  char target[PLATFORM_PATH_SIZE]; /* the file replaced, symbolic links followed */
  char staged[PLATFORM_PATH_SIZE]; /* the staged file, "" when there is none */
  int mode;                        /* PLATFORM_REPLACE_RENAME, _COPY or _DIRECT */
  int ready;                       /* finished: flushed, synced and closed */
  void *sink;                      /* private: the descriptor under the stream, and the
                                      errno of its first failed write */
} PlatformReplace;

enum {
  PLATFORM_REPLACE_RENAME = 0, /* staged beside the target, renamed over it */
  PLATFORM_REPLACE_COPY = 1,   /* staged in the temporary folder, copied over the target */
  PLATFORM_REPLACE_DIRECT = 2  /* the target is a device or pipe: written as it is */
};

/* Opens the staged file for PATH. On failure nothing is left behind and stream is NULL. */
int platform_replace_begin(PlatformReplace *file, const char *path);

/* Flushes, syncs and closes the staged file without replacing anything yet. */
int platform_replace_finish(PlatformReplace *file);

/* Finishes the file when needed, then puts it in place of the target. */
int platform_replace_commit(PlatformReplace *file);

/* Files that belong together (a mesh and its material library): all are finished before any
 * replaces its target, so a failed write leaves every earlier file as it was. The targets are
 * put in place under a lock on their folders, so of two groups committed at once to the same
 * targets the later wins every file. On failure every file not yet in place is abandoned. */
int platform_replace_commit_all(PlatformReplace *const *files, int count);

/* Closes and removes the staged file; the target stays as it was. */
void platform_replace_abandon(PlatformReplace *file);

/* Removes the staged files still open when a signal that ends the process arrives (SIGINT,
 * SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, ...), then lets the signal take its usual course;
 * ignores SIGXFSZ, so that a write past the file-size limit fails with EFBIG and is reported.
 * Called once by a program that saves. Staged files of a process that died without a chance
 * to clean up (SIGKILL) are removed by the next begin for the same target. */
void platform_replace_clean_up_on_signals(void);

#ifdef __cplusplus
}
#endif

#endif
