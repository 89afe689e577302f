#include "vistamap/TextUtil.h"

#include <stdarg.h>
#include <stdio.h>

#include <vector>

#include "forms/exceptions.h"

std::string LowerASCII(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Format(const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int needed = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    int written = vsnprintf(buffer.data(), buffer.size(), format, again);
    if (written == needed) out.assign(buffer.data(), static_cast<size_t>(written));
  }
  va_end(again);
  if (needed < 0) throw forms::EConvertError(std::string("Format '") + format + "' invalid");
  return out;
}
