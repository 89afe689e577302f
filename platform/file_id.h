/*
 * file_id.h - which file or folder a path names, whatever the path: a folder reached twice
 * through a link gives the same identity both times.
 */
#ifndef PLATFORM_FILE_ID_H
#define PLATFORM_FILE_ID_H

#ifdef __cplusplus
extern "C" {
#endif

/* The volume and the file's number on it: 0, or -1 when the path cannot be looked at. */
int platform_file_identity(const char *path, unsigned long long *volume, unsigned long long *index);

#ifdef __cplusplus
}
#endif

#endif
