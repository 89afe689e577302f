/*
 * TextUtil.h - text helpers: letter case and bounded, checked formatting.
 */
#ifndef VISTAMAP_TEXTUTIL_H
#define VISTAMAP_TEXTUTIL_H

#include <string>

// ASCII letters in lower case, every other byte as it is.
std::string LowerASCII(const std::string &text);

// printf-style formatting into a string, bounded and checked.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
