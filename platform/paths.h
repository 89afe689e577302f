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

#ifdef __cplusplus
}
#endif

#endif
