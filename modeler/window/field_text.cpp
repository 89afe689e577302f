// Numbers rounded to the width of their field.
#include "modeler/window/field_text.h"

#include <cmath>
#include <cstdio>

#include "modeler/services/value_text.h"

namespace modeler {

namespace {

// printf into a string; empty when the text does not fit the buffer.
std::string formatted(const char *format, int precision, double value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, format, precision, value);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) return std::string();
  return text;
}

std::string without_trailing_zeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::string number_that_fits(double value, int room,
                             const std::function<int(const std::string &)> &width) {
  const auto fits = [&](const std::string &text) { return !text.empty() && width(text) <= room; };
  const std::string exact = format_float(value);
  if (fits(exact) || !std::isfinite(value)) return fits(exact) ? exact : "#";

  /* --- Fixed notation, fewer decimals until it fits --- */
  if (std::fabs(value) < 1e15) {
    for (int decimals = 15; decimals >= 0; decimals--) {
      std::string text = without_trailing_zeros(formatted("%.*f", decimals, value));
      if (text == "-0") text = "0";
      if (fits(text)) return text;
    }
  }

  /* --- Exponent notation, fewer digits until it fits --- */
  for (int digits = 15; digits >= 0; digits--) {
    const std::string text = formatted("%.*e", digits, value);
    if (fits(text)) return text;
  }
  return "#";
}

}  // namespace modeler
