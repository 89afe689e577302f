#include "modeler/import/import_args.h"

#include <cctype>
#include <cerrno>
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

bool parse_int(const char *text, long lo, long hi, int *value) {
  errno = 0;
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
  *value = static_cast<int>(v);
  return true;
}

bool parse_real(const char *text, double *value) {
  errno = 0;
  char *end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && errno == 0 && std::isfinite(*value);
}

}  // namespace

bool parse_angle(const std::string &raw, AngleKind kind, PanelAngle *angle, std::string *error) {
  std::string text = raw;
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
    // "16s" ends in the seconds' unit, not in South: S is a hemisphere only after a unit
    // letter, a digit after a colon, or a plain decimal number.
    const bool seconds_unit = last == 'S' && text.size() >= 2 &&
                              std::isdigit(static_cast<unsigned char>(text[text.size() - 2])) &&
                              text.find_first_of("dDmM") != std::string::npos;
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

const char *import_usage() {
  return "usage: modeler import --type gtopo30|gsi --dir DIR --center LON LAT --size W H\n"
         "                      --grid COLS ROWS --save FILE [--mode projection|geocentric]\n"
         "                      [--scale X Y Z] [--option NAME=VALUE]... [--images DIR]\n"
         "                      [--module PATH]\n"
         "\n"
         "Imports an area in one command: it opens the Orogena panel and types these values\n"
         "into it as a user would (and into the \"Advanced option\" panel for each --option),\n"
         "presses OK, and saves the mesh (.obj with its .mtl, or .glb).\n"
         "\n"
         "  --type      gtopo30 (\"USGS DEM\" tiles) or gsi (\"GSI MEM\" 50 m mesh files)\n"
         "  --dir       the data directory; the files are found up to four levels below it\n"
         "  --center    centre longitude and latitude\n"
         "  --size      longitude and latitude widths: angles, or kilometres as 80km (gsi only)\n"
         "  --grid      mesh resolution: points across and up (the panel holds 10..512)\n"
         "  --mode      coordinate mode, projection (flat, the default) or geocentric\n"
         "  --scale     \"Scale X\", \"Y\", \"Z\" (X and Z are typed before a geocentric mode)\n"
         "  --option    a control of the options panel by its label, e.g.\n"
         "              --option Triangulation=0  --option \"Sea polygon=1\"\n"
         "              --option \"Output texture=1\"  --option \"Texture File=out/tex.bmp\"\n"
         "              --option \"High=1 1 1\" (a colour is red, green, blue in 0..1)\n"
         "  --images    the host's Images folder, where the texture goes by default\n"
         "  --module    the plug-in module (default: orogena.so beside modeler)\n"
         "  --save      the mesh file to write; a run that makes no mesh leaves it alone\n"
         "  --show-script  print the batch script that would be typed, and stop\n"
         "\n"
         "Angles (letters in either case):\n"
         "  decimal degrees         140.87   -33.5   140.87E   33.5S\n"
         "  degrees minutes seconds 140d52m16sE   38d13m15sN   2d30m\n"
         "  with colons             140:52:16E   38:13:15N   38:13N\n"
         "East and north are positive; a hemisphere letter and a minus sign exclude each\n"
         "other. The panel holds whole seconds: a finer angle is rounded to the nearest second.\n"
         "\n"
         "Example:\n"
         "  modeler import --type gsi --dir sample-data/gsi --center 140d52m16sE 38d13m15sN \\\n"
         "      --size 1 1 --grid 50 50 --save out/sendai.obj\n";
}

bool parse_import_args(int argc, char **argv, ImportRequest *req, bool *help, std::string *error) {
  *help = false;
  bool have_type = false, have_dir = false, have_center = false, have_size = false,
       have_grid = false;
  auto need = [&](int i, int n, const char *name) {
    if (i + n < argc) return true;
    *error = std::string(name) + " needs " + std::to_string(n) + (n == 1 ? " value" : " values");
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return true;
    } else if (arg == "--type") {
      if (!need(i, 1, "--type")) return false;
      std::string v = argv[++i];
      if (v == "gtopo30")
        req->gsi = false;
      else if (v == "gsi")
        req->gsi = true;
      else {
        *error = "--type: '" + v + "' is neither gtopo30 nor gsi";
        return false;
      }
      have_type = true;
    } else if (arg == "--dir") {
      if (!need(i, 1, "--dir")) return false;
      req->dir = argv[++i];
      if (req->dir.empty() || req->dir.size() > 250) {
        *error = "--dir: the directory must have 1 to 250 characters";
        return false;
      }
      have_dir = true;
    } else if (arg == "--center") {
      if (!need(i, 2, "--center")) return false;
      std::string why;
      if (!parse_angle(argv[i + 1], AngleKind::longitude, &req->center_lon, &why)) {
        *error = std::string("--center: longitude '") + argv[i + 1] + "': " + why;
        return false;
      }
      if (!parse_angle(argv[i + 2], AngleKind::latitude, &req->center_lat, &why)) {
        *error = std::string("--center: latitude '") + argv[i + 2] + "': " + why;
        return false;
      }
      i += 2;
      have_center = true;
    } else if (arg == "--size") {
      if (!need(i, 2, "--size")) return false;
      std::string why;
      if (!parse_width(argv[i + 1], &req->lon_width, &why)) {
        *error = std::string("--size: longitude width '") + argv[i + 1] + "': " + why;
        return false;
      }
      if (!parse_width(argv[i + 2], &req->lat_width, &why)) {
        *error = std::string("--size: latitude width '") + argv[i + 2] + "': " + why;
        return false;
      }
      i += 2;
      have_size = true;
    } else if (arg == "--grid") {
      if (!need(i, 2, "--grid")) return false;
      if (!parse_int(argv[i + 1], 1, 100000, &req->cols) ||
          !parse_int(argv[i + 2], 1, 100000, &req->rows)) {
        *error = std::string("--grid: '") + argv[i + 1] + " " + argv[i + 2] +
                 "' is not two whole numbers from 1 to 100000";
        return false;
      }
      i += 2;
      have_grid = true;
    } else if (arg == "--mode") {
      if (!need(i, 1, "--mode")) return false;
      std::string v = argv[++i];
      if (v != "projection" && v != "geocentric") {
        *error = "--mode: '" + v + "' is neither projection nor geocentric";
        return false;
      }
      req->mode_given = true;
      req->geocentric = v == "geocentric";
    } else if (arg == "--scale") {
      if (!need(i, 3, "--scale")) return false;
      for (int k = 0; k < 3; ++k) {
        if (!parse_real(argv[i + 1 + k], &req->scale[k])) {
          *error = std::string("--scale: '") + argv[i + 1 + k] + "' is not a number";
          return false;
        }
      }
      i += 3;
      req->scale_given = true;
    } else if (arg == "--option") {
      if (!need(i, 1, "--option")) return false;
      std::string v = argv[++i];
      size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = "--option: '" + v + "' is not NAME=VALUE";
        return false;
      }
      req->options.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (arg == "--images") {
      if (!need(i, 1, "--images")) return false;
      req->images_dir = argv[++i];
    } else if (arg == "--module") {
      if (!need(i, 1, "--module")) return false;
      req->module_path = argv[++i];
    } else if (arg == "--save") {
      if (!need(i, 1, "--save")) return false;
      req->save_path = argv[++i];
      if (req->save_path.empty()) {
        *error = "--save: empty file name";
        return false;
      }
    } else {
      *error = "unknown argument '" + arg + "'";
      return false;
    }
  }
  const char *missing = !have_type               ? "--type"
                        : !have_dir              ? "--dir"
                        : !have_center           ? "--center"
                        : !have_size             ? "--size"
                        : !have_grid             ? "--grid"
                        : req->save_path.empty() ? "--save"
                                                 : nullptr;
  if (missing) {
    *error = std::string(missing) + " is missing";
    return false;
  }
  if (!req->gsi && (req->lon_width.in_km || req->lat_width.in_km)) {
    *error = "--size: widths in km are for --type gsi only (the panel ghosts them for gtopo30)";
    return false;
  }
  return true;
}

}  // namespace modeler
