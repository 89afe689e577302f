/*
 * Converts between typed text and numbers, and quotes text for output. The parsers trim first,
 * refuse empty text, and write the result only once the whole text has passed, so a failure leaves
 * the caller's value alone.
 */
#include "modeler/services/value_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace modeler {

std::string trim(const std::string &text) {
  const size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = text.find_last_not_of(" \t");
  return text.substr(a, b - a + 1);
}

bool parse_int(const std::string &text, int *value) {
  const std::string t = trim(text);
  if (t.empty()) return false;
  errno = 0;
  char *end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  // The end test refuses trailing text such as "12x"; the range test matters where long is wider
  // than int.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

bool parse_float(const std::string &text, double *value) {
  const std::string t = trim(text);
  if (t.empty()) return false;
  errno = 0;
  char *end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (errno == ERANGE || *end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

std::string format_float(double value) {
  char buf[64];
  // 0.1 already reads back at 6 digits, and 17 are enough for every finite double. NaN equals
  // nothing, so it runs through all the precisions.
  for (int precision = 6; precision <= 17; precision++) {
    const int n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return "?";
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

std::string quote(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace modeler
