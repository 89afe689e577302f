#include "modeler/import/import_script.h"

#include <cctype>
#include <cstdio>

namespace modeler {

// A word needs quotes when it is empty, starts with # or a quote, or holds white space, a quote or
// a backslash. The name my "maps" becomes "my \"maps\"". A tab stays as it is inside the quotes.
std::string script_word(const std::string &text) {
  bool plain = !text.empty() && text[0] != '#' && text[0] != '"';
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\\') plain = false;
  if (plain) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + "\"";
}

namespace {

// Seventeen significant digits bring a double back exactly: 0.1 is written as 0.10000000000000001.
std::string number(double v) {
  char text[40];
  int n = std::snprintf(text, sizeof text, "%.17g", v);
  return n > 0 && n < static_cast<int>(sizeof text) ? text : "0";
}

/* The actions, each tagged with the argument it comes from, numbered by the lines of the
 * script text they print as (line 1 is the script's heading). */
struct Script {
  std::vector<Action> actions;
  std::string arg;  // the argument the next actions come from

  void add(ActionKind kind, std::vector<std::string> words) {
    Action a;
    a.kind = kind;
    a.line = static_cast<int>(actions.size()) + 2;
    a.words = std::move(words);
    a.source = arg;
    actions.push_back(std::move(a));
  }
  void set(const std::string &row, const std::string &heading, const std::string &value) {
    if (heading.empty())
      add(ActionKind::set, {row, value});
    else
      add(ActionKind::set, {row, heading, value});
  }
  // The panel normalises the angle after every field typed, so the order matters: the
  // seconds and minutes go to 0 first (which only shrinks the angle), then the degrees, the
  // minutes and the seconds grow it to its value, and the hemisphere comes last, once the
  // angle is not 0 (a zero angle has no hemisphere). So no step passes 180 degrees and wraps
  // round to the other hemisphere on the way: 180 52' 16" E would be 179 7' 44" W.
  void set_angle(const std::string &row, const PanelAngle &a, const char *positive,
                 const char *negative) {
    set(row, "(sec)", "0");
    set(row, "(min)", "0");
    set(row, "(deg)", std::to_string(a.deg));
    set(row, "(min)", std::to_string(a.min));
    set(row, "(sec)", std::to_string(a.sec));
    set(row, "", a.negative ? negative : positive);
  }
  void set_width(const std::string &row, const PanelWidth &w) {
    if (w.in_km) {
      set(row, "(km)", number(w.km));
      return;
    }
    set(row, "(deg)", std::to_string(w.angle.deg));
    set(row, "(min)", std::to_string(w.angle.min));
    set(row, "(sec)", std::to_string(w.angle.sec));
  }
};

}  // namespace

std::vector<Action> import_actions(const ImportRequest &req) {
  std::string dir = req.dir;
  // The data-file search appends names straight to the directory, as a directory requester
  // returns it: with its separator at the end.
  if (dir.empty() || dir.back() != '/') dir += '/';

  Script s;
  s.add(ActionKind::run, {});
  s.arg = "--type";
  s.set("Data Type", "", req.raster ? "GDAL RASTER" : req.gsi ? "GSI MEM" : "USGS DEM");
  s.arg = "--dir";
  s.set("Data Directory", "", dir);
  s.arg = "--center";
  s.set_angle("Center Longitude", req.center_lon, "East", "West");
  s.set_angle("Center Latitude", req.center_lat, "North", "South");
  s.arg = "--size";
  s.set_width("Longitude Width", req.lon_width);
  s.set_width("Latitude Width", req.lat_width);
  if (req.scale_given) {
    s.arg = "--scale";
    s.set("Scale  X", "", number(req.scale[0]));
    s.set("Scale  X", "Y", number(req.scale[1]));
    s.set("Scale  X", "Z", number(req.scale[2]));
  }
  if (req.exaggeration_given) {
    s.arg = "--exaggeration";
    s.set("Scale  X", "Y", number(req.exaggeration));
  }
  if (req.mode_given) {
    s.arg = "--mode";
    s.set("Coordinate", "", req.geocentric ? "GEOCENTRIC" : req.local ? "LOCAL" : "PROJECTION");
  }
  s.arg = "--grid";
  s.set("Mesh resolution Long.", "", std::to_string(req.cols));
  s.set("Mesh resolution Long.", "Lat.", std::to_string(req.rows));
  if (!req.options.empty()) {
    s.arg = "";
    s.add(ActionKind::press, {"Advanced option"});
    for (size_t i = 0; i < req.options.size(); ++i) {
      s.arg = i < req.option_args.size() ? req.option_args[i] : "--option";
      s.set(req.options[i].first, "", req.options[i].second);
    }
    s.arg = "";
    s.add(ActionKind::press, {"OK"});
  }
  s.arg = "";
  s.add(ActionKind::press, {"OK"});
  return s.actions;
}

namespace {

const char k_heading[] = "# modeler import";

}  // namespace

std::string script_text(const std::vector<Action> &actions) {
  std::string text = std::string(k_heading) + "\n";
  for (const Action &a : actions) {
    text += action_name(a.kind);
    for (const std::string &w : a.words) text += " " + script_word(w);
    text += "\n";
  }
  return text;
}

std::string import_script(const ImportRequest &req, std::vector<std::string> *line_args) {
  const std::vector<Action> actions = import_actions(req);
  if (line_args != nullptr) {
    line_args->assign(1, "");  // the heading
    for (const Action &a : actions) line_args->push_back(a.source);
  }
  return script_text(actions);
}

}  // namespace modeler
