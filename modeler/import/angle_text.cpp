#include "modeler/import/angle_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace modeler {

namespace {

/* A whole decimal number: digits only, as minutes or degrees in the d/m/s forms. */
bool parse_count(const std::string &text, double *value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *value = std::strtod(text.c_str(), nullptr);
  return true;
}

/* A plain unsigned decimal number: digits with at most one point, no exponent, no sign. */
bool parse_plain(const std::string &text, double *value) {
  if (text.empty() || text.size() > 32) return false;
  int digits = 0, points = 0;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  if (digits == 0 || points > 1) return false;
  *value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(*value);
}

/* Degrees from "D", "DdMm", "DdMmSs" (the unit letters d, m, s), or "D:M", "D:M:S". Only the
 * last part may have a fraction; minutes and seconds must be below 60. */
bool parse_body(const std::string &body, double *degrees, std::string *error) {
  std::vector<std::string> parts;
  const bool colons = body.find(':') != std::string::npos;
  const bool letters = body.find_first_of("dDmMsS") != std::string::npos;
  if (colons && letters) {
    *error = "mixes ':' with d/m/s";
    return false;
  }
  if (colons) {
    size_t start = 0;
    for (;;) {
      size_t colon = body.find(':', start);
      parts.push_back(body.substr(start, colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  } else if (letters) {
    // Each part ends with its unit letter, in the order d, m, s; later ones may be left out.
    static const char units[3] = {'d', 'm', 's'};
    size_t start = 0;
    int next = 0;
    while (start < body.size()) {
      size_t end = start;
      while (end < body.size() && !std::isalpha(static_cast<unsigned char>(body[end]))) ++end;
      if (end == body.size()) {
        *error = "a number without its unit letter d, m or s";
        return false;
      }
      char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(body[end])));
      while (next < 3 && units[next] != unit) {
        parts.push_back("0");  // a part left out ("2d30s") is 0
        ++next;
      }
      if (next == 3) {
        *error = std::string("unit letters out of order at '") + body[end] + "'";
        return false;
      }
      parts.push_back(body.substr(start, end - start));
      ++next;
      start = end + 1;
    }
  } else {
    parts.push_back(body);
  }
  if (parts.size() > 3) {
    *error = "more than degrees, minutes and seconds";
    return false;
  }
  double value[3] = {0, 0, 0};
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    if (!(last ? parse_plain(parts[i], &value[i]) : parse_count(parts[i], &value[i]))) {
      *error = "'" + parts[i] + "' is not a number of " +
               (i == 0   ? "degrees"
                : i == 1 ? "minutes"
                         : "seconds");
      return false;
    }
    if (i > 0 && value[i] >= 60) {
      *error = std::string(i == 1 ? "minutes" : "seconds") + " must be below 60";
      return false;
    }
  }
  *degrees = value[0] + value[1] / 60.0 + value[2] / 3600.0;
  return true;
}

/* The marks people write angles with, turned into the unit letters: 8°30'E and 8°30′15″E
 * read as 8d30mE and 8d30m15sE. Degrees: ° (also º, which keyboards put close to it, and a
 * lone Latin-1 byte 0xB0); minutes: ' and ′; seconds: ", '' and ″. */
std::string unit_letters(const std::string &text) {
  static const struct {
    const char *mark;
    char letter;
  } marks[] = {
      {"\xC2\xB0", 'd'},
      {"\xC2\xBA", 'd'},
      {"\xE2\x80\xB3", 's'},
      {"\xE2\x80\xB2", 'm'},
      {"''", 's'},
      {"\"", 's'},
      {"'", 'm'},
      {"\xB0", 'd'},
  };
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    bool matched = false;
    for (const auto &m : marks) {
      const std::size_t n = std::strlen(m.mark);
      if (text.compare(at, n, m.mark) == 0) {
        out += m.letter;
        at += n;
        matched = true;
        break;
      }
    }
    if (!matched) out += text[at++];
  }
  return out;
}

}  // namespace

bool parse_angle(const std::string &raw, AngleKind kind, PanelAngle *angle, std::string *error) {
  std::string text = unit_letters(raw);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
  if (text.empty()) {
    *error = "empty angle";
    return false;
  }

  /* --- Sign or hemisphere letter --- */
  bool negative = false, sign = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    sign = true;
    text.erase(0, 1);
  }
  const char last = text.empty()
                        ? '\0'
                        : static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  if (last == 'N' || last == 'S' || last == 'E' || last == 'W') {
    // "16s" may end in the seconds' unit or in South. S is South only where a hemisphere
    // can be, in a latitude written without d or m ("33.5S"); in "38d13m15s", in a width
    // ("20s") and in a longitude (whose hemispheres are E and W) it is the seconds.
    const bool seconds_unit =
        last == 'S' && text.size() >= 2 &&
        std::isdigit(static_cast<unsigned char>(text[text.size() - 2])) &&
        (kind != AngleKind::latitude || text.find_first_of("dDmM") != std::string::npos);
    if (!seconds_unit) {
      const bool lon_letter = last == 'E' || last == 'W';
      if (kind == AngleKind::width) {
        *error = "a width takes no hemisphere letter";
        return false;
      }
      if ((kind == AngleKind::longitude) != lon_letter) {
        *error = std::string("'") + last + "' is not a hemisphere of a " +
                 (kind == AngleKind::longitude ? "longitude (E or W)" : "latitude (N or S)");
        return false;
      }
      if (sign) {
        *error = "a sign and a hemisphere letter together";
        return false;
      }
      negative = last == 'W' || last == 'S';
      text.pop_back();
    }
  }
  if (sign && kind == AngleKind::width) {
    *error = "a width takes no sign";
    return false;
  }

  double degrees = 0;
  if (!parse_body(text, &degrees, error)) return false;

  /* --- Range, then whole seconds as the panel holds them --- */
  const double limit = kind == AngleKind::latitude    ? 90.0
                       : kind == AngleKind::longitude ? 180.0
                                                      : 360.0;
  if (degrees > limit) {
    *error = std::string(kind == AngleKind::latitude    ? "a latitude"
                         : kind == AngleKind::longitude ? "a longitude"
                                                        : "a width") +
             " must be at most " +
             (limit == 90.0    ? "90"
              : limit == 180.0 ? "180"
                               : "360") +
             " degrees";
    return false;
  }
  const long long total = std::llround(degrees * 3600.0);
  if (kind == AngleKind::width && total < 1) {
    *error = "a width must be at least one arc-second";
    return false;
  }
  angle->negative = negative && total > 0;
  angle->deg = static_cast<int>(total / 3600);
  angle->min = static_cast<int>(total / 60 % 60);
  angle->sec = static_cast<int>(total % 60);
  return true;
}

bool parse_width(const std::string &text, PanelWidth *width, std::string *error) {
  if (text.size() > 2 && (text.compare(text.size() - 2, 2, "km") == 0 ||
                          text.compare(text.size() - 2, 2, "KM") == 0)) {
    double km = 0;
    if (!parse_plain(text.substr(0, text.size() - 2), &km) || !(km > 0) || km > 40000) {
      *error = "kilometres must be a number above 0 and up to 40000";
      return false;
    }
    width->in_km = true;
    width->km = km;
    return true;
  }
  width->in_km = false;
  return parse_angle(text, AngleKind::width, &width->angle, error);
}

}  // namespace modeler
