/*
 * executable_path.h - where the running program's file is.
 *
 * The host loads its module from beside itself and Vistamap keeps its previews in its own
 * folder. The path comes with '/' as separator on every platform (Windows takes it too).
 */
#ifndef PLATFORM_EXECUTABLE_PATH_H
#define PLATFORM_EXECUTABLE_PATH_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The program's path into out[0 .. size - 1]: its length, or -1 when it is not known or does
 * not fit. */
int platform_executable_path(char *out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
