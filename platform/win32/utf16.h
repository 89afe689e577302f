/*
 * utf16.h - the platform layer's paths are UTF-8; every Windows call takes UTF-16.
 */
#ifndef PLATFORM_WIN32_UTF16_H
#define PLATFORM_WIN32_UTF16_H

#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A malloc'd UTF-16 copy of the UTF-8 text; NULL (errno EILSEQ or ENOMEM) when it is not
 * UTF-8 or memory runs out. */
wchar_t *platform_utf16_from_utf8(const char *text);

/* The UTF-16 text as UTF-8 into out[0 .. size - 1]: 0, or -1 when it does not fit whole. */
int platform_utf8_from_utf16(const wchar_t *text, char *out, size_t size);

/* The errno value that says what the thread's last Windows error says. */
int platform_errno_from_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
