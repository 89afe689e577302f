/*
 * ShownText.h - text that came from a file, made fit to show.
 *
 * A value, a volume label or a file name read from a disc may hold any byte: a NUL would cut
 * a message short, and a newline or an escape sequence would rewrite the user's terminal.
 * Everything from a file goes through ShownText before it is put into a message:
 *
 *   throw EConvertError("'" + ShownText(field) + "' is not a valid integer value");
 *
 * Control bytes (0x00-0x1F, 0x7F) become \xHH; all other bytes, UTF-8 and Shift-JIS included,
 * stay as they are.
 */
#ifndef VISTAMAP_SHOWNTEXT_H
#define VISTAMAP_SHOWNTEXT_H

#include <string>

std::string ShownText(const std::string &text);

#endif
