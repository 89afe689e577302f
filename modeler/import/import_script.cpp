#include "modeler/import/import_script.h"

#include <cstdio>

namespace modeler {

std::string script_word(const std::string &text) {
  bool plain = !text.empty() && text[0] != '#';
  for (char c : text)
    if (c == ' ' || c == '\t' || c == '"' || c == '\\') plain = false;
  if (plain) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

std::string number(double v) {
  char text[40];
  int n = std::snprintf(text, sizeof text, "%.17g", v);
  return n > 0 && n < static_cast<int>(sizeof text) ? text : "0";
}

void set(std::string *script, const std::string &row, const std::string &heading,
         const std::string &value) {
  *script += "set " + script_word(row);
  if (!heading.empty()) *script += " " + script_word(heading);
  *script += " " + script_word(value) + "\n";
}

void set_angle(std::string *script, const std::string &row, const PanelAngle &a,
               const char *positive, const char *negative) {
  set(script, row, "(deg)", std::to_string(a.deg));
  set(script, row, "(min)", std::to_string(a.min));
  set(script, row, "(sec)", std::to_string(a.sec));
  set(script, row, "", a.negative ? negative : positive);
}

void set_width(std::string *script, const std::string &row, const PanelWidth &w) {
  if (w.in_km) {
    set(script, row, "(km)", number(w.km));
    return;
  }
  set(script, row, "(deg)", std::to_string(w.angle.deg));
  set(script, row, "(min)", std::to_string(w.angle.min));
  set(script, row, "(sec)", std::to_string(w.angle.sec));
}

}  // namespace

std::string import_script(const ImportRequest &req) {
  std::string dir = req.dir;
  // The data-file search appends names straight to the directory, as a directory requester
  // returns it: with its separator at the end.
  if (dir.back() != '/') dir += '/';

  std::string s = "# modeler import\nrun\n";
  set(&s, "Data Type", "", req.gsi ? "GSI MEM" : "USGS DEM");
  set(&s, "Data Directory", "", dir);
  set_angle(&s, "Center Longitude", req.center_lon, "East", "West");
  set_angle(&s, "Center Latitude", req.center_lat, "North", "South");
  set_width(&s, "Longitude Width", req.lon_width);
  set_width(&s, "Latitude Width", req.lat_width);
  if (req.scale_given) {
    set(&s, "Scale  X", "", number(req.scale[0]));
    set(&s, "Scale  X", "Y", number(req.scale[1]));
    set(&s, "Scale  X", "Z", number(req.scale[2]));
  }
  if (req.mode_given) set(&s, "Coordinate", "", req.geocentric ? "GEOCENTRIC" : "PROJECTION");
  set(&s, "Mesh resolution Long.", "", std::to_string(req.cols));
  set(&s, "Mesh resolution Long.", "Lat.", std::to_string(req.rows));
  if (!req.options.empty()) {
    s += "press " + script_word("Advanced option") + "\n";
    for (const auto &option : req.options) set(&s, option.first, "", option.second);
    s += "press OK\n";
  }
  s += "press OK\n";
  return s;
}

}  // namespace modeler
