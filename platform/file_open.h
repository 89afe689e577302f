/*
 * file_open.h - opening a file that is meant to hold data.
 *
 * Only a regular file holds data: a FIFO would keep the open (or every read) waiting for a
 * writer that never comes, and a device or folder is not a data file. Anything else is refused
 * before it is opened, and the open itself never blocks (a FIFO put in the file's place
 * between the check and the open); the descriptor it returns is in ordinary blocking mode.
 *
 *   int fd = platform_open_regular(path);
 *   if (fd < 0) ... errno says why (EISDIR for a folder, ENXIO for any other kind of file)
 */
#ifndef PLATFORM_FILE_OPEN_H
#define PLATFORM_FILE_OPEN_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A read-only, close-on-exec descriptor of the regular file at PATH, or -1 with errno set. */
int platform_open_regular(const char *path);

/* The same, as a binary stream ("rb"); NULL with errno set. */
FILE *platform_fopen_regular(const char *path);

#ifdef __cplusplus
}
#endif

#endif
