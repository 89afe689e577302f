#include "vistamap/ShownText.h"

#include <cstdio>

std::string ShownText(const std::string &text) {
  std::string shown;
  shown.reserve(text.size());
  for (char ch : text) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    } else {
      shown += ch;
    }
  }
  return shown;
}
