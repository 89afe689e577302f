/*
 * paths.h - path rules of the platform.
 *
 * Formats that were written with a backslash separator use PLATFORM_SEP instead; every rule
 * about a trailing backslash applies to PLATFORM_SEP.
 */
#ifndef PLATFORM_PATHS_H
#define PLATFORM_PATHS_H

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_SEP '/'
#define PLATFORM_SEP_STR "/"

/* Every character that separates a path's parts: Windows takes '\\' as well as '/'. */
#ifdef _WIN32
#define PLATFORM_SEPS "/\\"
#else
#define PLATFORM_SEPS "/"
#endif

/* A path that names its place from a root rather than from the working folder: /x on POSIX;
 * on Windows also C:/x, C:\x and \\server\x (Windows takes '/' as a separator too). */
static inline int platform_path_is_absolute(const char *path) {
  if (path == 0 || path[0] == '\0') return 0;
  if (path[0] == '/') return 1;
#ifdef _WIN32
  if (path[0] == '\\') return 1;
  if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':' && (path[2] == '/' || path[2] == '\\'))
    return 1;
#endif
  return 0;
}

#ifdef __cplusplus
}
#endif

#endif
