/*
 * iconv.h - the one conversion the shared code asks for (Shift JIS, code page 932, to UTF-8),
 * on MultiByteToWideChar and WideCharToMultiByte.
 */
#ifndef PLATFORM_WIN32_ICONV_H
#define PLATFORM_WIN32_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *iconv_t;

/* Only ("UTF-8", "CP932"); any other pair fails with EINVAL. */
iconv_t iconv_open(const char *to, const char *from);
/* Converts the whole input in one call: on success *in_left is 0. An input that is not
 * complete, valid CP932, or output that does not fit, fails with EILSEQ or E2BIG. */
size_t iconv(iconv_t cd, char **in, size_t *in_left, char **out, size_t *out_left);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
