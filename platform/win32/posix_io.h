/*
 * posix_io.h - the few POSIX calls the shared C and C++ code makes that the Windows C runtime
 * lacks, put on every Windows compile line (-include) so the shared sources stay as they are.
 */
#ifndef PLATFORM_WIN32_POSIX_IO_H
#define PLATFORM_WIN32_POSIX_IO_H

#ifdef _WIN32
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* stat as POSIX has it: the C runtime's refuses a folder named with a trailing separator
 * ("C:/data/"), which is how the shared code names folders. `stat` is the runtime's macro for
 * _stat64; the call (not the struct) goes through here. */
int platform_win32_stat(const char *path, struct _stat64 *st);
#define _stat64(path, st) platform_win32_stat(path, st)

/* Reads at an offset, as POSIX pread: the file position is of no concern to the callers. */
ssize_t pread(int fd, void *buf, size_t count, off_t offset);
ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset);

/* Handles are not inherited by the programs a process starts unless it asks; every file is
 * opened in binary mode (binmode.o is linked into every program). */
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif

/* The strict C modes hide these declarations; the runtime has them. */
int fileno(FILE *stream);
char *strdup(const char *s);
size_t strnlen(const char *s, size_t max);

#ifdef __cplusplus
}
#endif
#endif

#endif
