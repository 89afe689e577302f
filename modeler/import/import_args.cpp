#include "modeler/import/import_args.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "modeler/host_options.h"
#include "modeler/import/data_folder_check.h"
#include "modeler/import/option_labels.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/module_loader.h"
#include "platform/command_line.h"

namespace modeler {

namespace {

const char *const k_description =
    "modeler import - import an area in one command.\n"
    "\n"
    "Opens the Orogena panel, types these values into it as a user would (and into the\n"
    "\"Advanced option\" panel for each --option), presses OK, and saves the mesh. The data\n"
    "folder, the save format and the output folder are checked before any work; a run that\n"
    "makes no mesh leaves the file at --save as it was.\n";

const char *const k_angles_and_examples =
    "Angles (letters in either case):\n"
    "  decimal degrees         140.87   -33.5   140.87E   33.5S\n"
    "  degrees minutes seconds 140d52m16sE   38d13m15sN   2d30m   20s\n"
    "  with colons             140:52:16E   38:13:15N   38:13N\n"
    "  with marks              8°30'E   8°30′15″E   46°18'N\n"
    "East and north are positive; a hemisphere letter and a minus sign exclude each other.\n"
    "A final s is South only in a latitude without d or m (33.5s); elsewhere it is seconds\n"
    "(a width of 20s is 20 arc-seconds). The panel holds whole seconds: a finer angle is\n"
    "rounded to the nearest second. Widths may also be kilometres, as 80km (gsi only).\n"
    "\n"
    "Examples:\n"
    "  modeler import --type gtopo30 --dir sample-data/gtopo30 --center 8d30mE 46d18mN \\\n"
    "      --size 6 3 --grid 120 60 --save out/alps.obj\n"
    "  modeler import --type raster --dir sample-data/raster --bounds 6 44 11 49 \\\n"
    "      --grid 256 256 --save out/alps-raster.glb\n"
    "  modeler import --type=gsi --dir=sample-data/gsi --center 140:52:16E 38:13:15N \\\n"
    "      --size 80km 120km --grid 100 100 --option \"Sea polygon=1\" \\\n"
    "      --option \"Output texture=1\" --option \"Texture File=out/sendai.bmp\" \\\n"
    "      --save out/sendai.glb\n"
    "  modeler import --type gtopo30 --dir sample-data/gtopo30 --center 8.5 46.3 --size 6 3 \\\n"
    "      --grid 120 60 --exaggeration 10 --print-size 150 --bands 4 --save out/alps.3mf\n"
    "\n";

/* A value checker's way out: CLI11 puts "--name: " before the reason. */
[[noreturn]] void refuse(const std::string &option, const std::string &reason) {
  // Leaves the option's callback at once, so code after a failed check can rely on the value being
  // good.
  throw CLI::ValidationError(option, reason);
}

std::string lower_case(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string quoted(const std::string &text) {
  return "'" + text + "'";
}

// The whole text must be consumed: "12x" stops at the x and is refused. The result is narrowed to
// int, so lo and hi must lie within the range of int.
int whole_number(const std::string &option, const std::string &text, long lo, long hi) {
  // strtol reports overflow through errno and does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  char *end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0)
    refuse(option, quoted(text) + " is not a whole number");
  if (v < lo || v > hi)
    refuse(option,
           quoted(text) + " is not from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(v);
}

// "inf" and "nan" are read by strtod without an error, so the finiteness test is what turns them
// away.
double real_number(const std::string &option, const std::string &text) {
  errno = 0;
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || !std::isfinite(v))
    refuse(option, quoted(text) + " is not a number");
  return v;
}

// A scale the mesh can hold: positive, and small enough that the Earth's circumference times
// it still fits the single-precision positions every mesh is saved with. (The panel itself
// takes any value and turns a negative one into 0, which flattens the terrain to nothing.)
double scale_factor(const char *option, const std::string &text) {
  const double v = real_number(option, text);
  if (!(v > 0.0)) refuse(option, quoted(text) + " is not positive");
  const double largest = static_cast<double>(FLT_MAX) / 40075017.0;
  if (v > largest) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.3g", largest);
    refuse(option, quoted(text) + " is too large: the ground times it overflows a mesh's " +
                       "single-precision positions (at most " + limit + ")");
  }
  return v;
}

// Puts the role and the typed text before the parser's reason, as in: latitude '95': a latitude
// must be at most 90 degrees.
void angle(const std::string &option, const char *what, const std::string &text, AngleKind kind,
           PanelAngle *out) {
  std::string why;
  if (!parse_angle(text, kind, out, &why))
    refuse(option, std::string(what) + " " + quoted(text) + ": " + why);
}

// The option name is fixed because both widths belong to --size; the role tells the user which of
// the two is wrong.
void width(const char *what, const std::string &text, PanelWidth *out) {
  std::string why;
  if (!parse_width(text, out, &why))
    refuse("--size", std::string(what) + " " + quoted(text) + ": " + why);
}

/* ---- --bounds ---- */

constexpr long long k_turn_seconds = 360LL * 3600LL;

PanelAngle angle_of_seconds(long long s) {
  PanelAngle a;
  a.negative = s < 0;
  const long long m = s < 0 ? -s : s;
  a.deg = static_cast<int>(m / 3600);
  a.min = static_cast<int>(m % 3600 / 60);
  a.sec = static_cast<int>(m % 60);
  return a;
}

std::string degrees_text(long long seconds2) {  // half seconds to decimal degrees
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(seconds2) / 7200.0);
  return text;
}

// The panel holds a centre and a width in whole seconds: edges whose centre falls on a half
// second move by half a second, and that is said.
void area_from_bounds(const std::vector<std::string> &v, ImportRequest *req) {
  const char *names[4] = {"WEST", "SOUTH", "EAST", "NORTH"};
  double d[4];
  long long s[4];
  bool rounded = false;
  for (int k = 0; k < 4; ++k) {
    d[k] = real_number("--bounds", v[k]);
    const double limit = k % 2 == 0 ? 180.0 : 90.0;
    if (d[k] < -limit || d[k] > limit)
      refuse("--bounds", std::string(names[k]) + " " + quoted(v[k]) + " is not from " +
                             (k % 2 == 0 ? "-180 to 180" : "-90 to 90"));
    s[k] = std::llround(d[k] * 3600.0);
    if (std::fabs(d[k] * 3600.0 - static_cast<double>(s[k])) > 1e-6) rounded = true;
  }
  if (s[3] <= s[1]) refuse("--bounds", "NORTH must lie north of SOUTH");
  if (s[2] == s[0]) refuse("--bounds", "EAST and WEST must differ");
  if (s[2] < s[0]) s[2] += k_turn_seconds;  // across 180 degrees
  long long lon2 = s[0] + s[2], lat2 = s[1] + s[3];
  if (lon2 % 2 != 0 || lat2 % 2 != 0) rounded = true;
  long long lon_c = (lon2 - (lon2 % 2 != 0 ? 1 : 0)) / 2,
            lat_c = (lat2 - (lat2 % 2 != 0 ? 1 : 0)) / 2;
  const long long width = s[2] - s[0], height = s[3] - s[1];
  if (lon_c >= k_turn_seconds / 2) lon_c -= k_turn_seconds;
  req->center_lon = angle_of_seconds(lon_c);
  req->center_lat = angle_of_seconds(lat_c);
  req->lon_width = PanelWidth{};
  req->lon_width.angle = angle_of_seconds(width);
  req->lat_width = PanelWidth{};
  req->lat_width.angle = angle_of_seconds(height);
  req->bounds_note.clear();
  if (rounded)
    req->bounds_note = "--bounds rounds to whole seconds: the area is " +
                       degrees_text(2 * lon_c - width) + " " + degrees_text(2 * lat_c - height) +
                       " " + degrees_text(2 * lon_c + width) + " " +
                       degrees_text(2 * lat_c + height);
}

}  // namespace

bool parse_import_args(int argc, char **argv, ImportRequest *req,
                       command_line::CommandLineStop *stop) {
  CLI::App app{k_description, "modeler import"};
  command_line::add_common_options(app);
  app.footer(std::string(k_angles_and_examples) + command_line::exit_codes_help());
  std::string type, mode;
  std::vector<std::string> raw_options;
  std::string max_error_arg;

  app.add_option_function<std::string>(
         "--type",
         [&](const std::string &v) {
           // The short names, or the panel's own (as vistamap-batch takes them), in any case.
           const std::string key = lower_case(v);
           req->gsi = key == "gsi" || key == "gsi mem";
           req->raster = key == "raster" || key == "gdal raster";
           if (!req->gsi && !req->raster && key != "gtopo30" && key != "usgs dem")
             refuse("--type", quoted(v) +
                                  " is none of gtopo30 (\"USGS DEM\"), gsi (\"GSI MEM\") "
                                  "and raster (\"GDAL RASTER\")");
         },
         "gtopo30 or \"USGS DEM\" (tiles such as E100N40.DEM), gsi or \"GSI MEM\" (50 m mesh "
         "files such as 564042.MEM), raster or \"GDAL RASTER\" (any elevation raster GDAL reads: "
         "GeoTIFF, .hgt, .vrt, ...)")
      ->type_name("gtopo30|gsi|raster")
      ->required();
  app.add_option_function<std::string>(
         "--dir",
         [&](const std::string &v) {
           if (v.empty() || v.size() > 250)
             refuse("--dir", "the folder name must have 1 to 250 characters, not " +
                                 std::to_string(v.size()));
           req->dir = v;
         },
         "The data folder; files are found in it and " + search_depth_text() +
             " (for raster at any depth, or DIR is one raster file)")
      ->type_name("DIR")
      ->required();
  app.add_option_function<std::vector<std::string>>(
         "--center",
         [&](const std::vector<std::string> &v) {
           angle("--center", "longitude", v[0], AngleKind::longitude, &req->center_lon);
           angle("--center", "latitude", v[1], AngleKind::latitude, &req->center_lat);
         },
         "Centre longitude and latitude")
      ->type_name("LON LAT")
      ->expected(2);
  app.add_option_function<std::vector<std::string>>(
         "--size",
         [&](const std::vector<std::string> &v) {
           width("longitude width", v[0], &req->lon_width);
           width("latitude width", v[1], &req->lat_width);
         },
         "Longitude and latitude widths: angles, or kilometres as 80km (gsi only)")
      ->type_name("W H")
      ->expected(2);
  bool bounds_given = false;
  app.add_option_function<std::vector<std::string>>(
         "--bounds",
         [&](const std::vector<std::string> &v) {
           bounds_given = true;
           area_from_bounds(v, req);
         },
         "Instead of --center and --size: the area's edges in decimal degrees (rounded to "
         "whole seconds, as the panel holds them). EAST less than WEST crosses 180 degrees. The "
         "grid's first and last points lie on these edges")
      ->type_name("WEST SOUTH EAST NORTH")
      ->expected(4);
  app.add_option_function<std::vector<std::string>>(
         "--grid",
         [&](const std::vector<std::string> &v) {
           req->cols = whole_number("--grid", v[0], 1, 100000);
           req->rows = whole_number("--grid", v[1], 1, 100000);
         },
         "Mesh resolution: points across and up (the panel holds it to its range, and to no "
         "more than the data's samples; a changed grid is reported)")
      ->type_name("COLS ROWS")
      ->expected(2)
      ->required();
  app.add_option_function<std::string>(
         "--save",
         [&](const std::string &v) {
           if (v.empty()) refuse("--save", "an empty file name");
           req->save_path = v;
         },
         std::string("The mesh file to write (") + mesh_save_formats() +
             ", by the extension); a run that makes no mesh leaves it alone")
      ->type_name("FILE")
      ->required();
  app.add_option_function<std::string>(
         "--mode",
         [&](const std::string &v) {
           if (v != "projection" && v != "geocentric" && v != "local")
             refuse("--mode", quoted(v) + " is none of projection, geocentric, local");
           req->mode_given = true;
           req->geocentric = v == "geocentric";
           req->local = v == "local";
         },
         "Coordinate mode: projection (flat, the default), geocentric, or local\n"
         "(true ground metres of WGS 84 about the area's centre)")
      ->type_name("projection|geocentric|local");
  CLI::Option *scale = app.add_option_function<std::vector<std::string>>(
                              "--scale",
                              [&](const std::vector<std::string> &v) {
                                for (int k = 0; k < 3; ++k)
                                  req->scale[k] = scale_factor("--scale", v[k]);
                                req->scale_given = true;
                              },
                              "\"Scale X\", \"Y\", \"Z\" of the panel: X east-west, Y the "
                              "height, Z north-south (factors, 1 1 1 by default; geocentric "
                              "uses Y only)")
                           ->type_name("X Y Z")
                           ->expected(3);
  app.add_option_function<std::string>(
         "--exaggeration",
         [&](const std::string &v) {
           req->exaggeration = scale_factor("--exaggeration", v);
           req->exaggeration_given = true;
         },
         "The heights' exaggeration: another name for the panel's \"Scale Y\" (the second "
         "number of --scale), in every mode and format")
      ->type_name("F")
      ->excludes(scale);
  app.add_option("--option", raw_options,
                 "A control of the \"Advanced option\" panel by its label, e.g.\n"
                 "--option Triangulation=0  --option \"Sea polygon=1\"\n"
                 "--option \"Output texture=1\"  --option \"Texture File=out/tex.bmp\"\n"
                 "--option \"High=1 1 1\"; a wrong label lists them all")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app.add_option_function<std::string>(
         "--max-error",
         [&](const std::string &v) {
           const double metres = real_number("--max-error", v);
           if (metres < 0.0) refuse("--max-error", quoted(v) + " is below 0");
           max_error_arg = v;
         },
         "An adaptive mesh within this many metres of every grid point's height, instead of a\n"
         "polygon per cell (0, the default: the regular cells); the panel then takes grids of\n"
         "up to 8192 points a side. The same as --option \"Maximum error=METRES\"")
      ->type_name("METRES");
  app.add_option("--images", req->images_dir,
                 "The host's Images folder, where the texture goes by default")
      ->type_name("DIR")
      ->check(command_line::not_empty());
  app.add_option("--module", req->module_path,
                 "The plug-in module (default: " MODELER_MODULE_FILE " beside modeler)")
      ->type_name("PATH")
      ->check(command_line::not_empty());
  add_stl_base_option(app, &req->stl_base_depth);
  add_print_options(app, &req->print_size_mm, &req->base_mm, &req->bands);
  app.add_flag("-q,--quiet", req->quiet, "No progress bar and no summary; errors still show");
  app.add_flag("--show-script", req->show_script,
               "Print the batch script that would be typed, and stop");

  if (!command_line::parse_command_line(app, argc, argv, stop)) return false;

  /* --- What the options together must satisfy --- */
  auto usage = [&](const std::string &reason) {
    *stop = command_line::usage_error("modeler import", reason);
    return false;
  };
  std::string print_why;
  if (!check_print_options(req->save_path, req->print_size_mm, req->base_mm, req->bands,
                           &print_why))
    return usage(print_why);
  const bool center_given = app.count("--center") > 0, size_given = app.count("--size") > 0;
  if (bounds_given && (center_given || size_given))
    return usage("--bounds replaces --center and --size: give one or the other");
  if (!bounds_given && !(center_given && size_given))
    return usage("the area needs --center and --size, or --bounds");
  if (!req->gsi && (req->lon_width.in_km || req->lat_width.in_km))
    return usage(
        "--size: widths in km are for --type gsi only (the panel takes degrees for "
        "gtopo30)");
  struct Given {
    std::string label, value, shown;
  };
  std::vector<Given> switches, others;
  if (!max_error_arg.empty()) raw_options.push_back("Maximum error=" + max_error_arg);
  for (const auto &arg : raw_options) {
    const size_t eq = arg.find('=');
    const std::string shown = "--option " + quoted(arg);
    if (eq == std::string::npos || eq == 0)
      return usage(shown + ": not NAME=VALUE; the options are: " + option_labels_list());
    const OptionLabel *label = find_option_label(arg.substr(0, eq));
    if (label == nullptr)
      return usage(shown + ": no option " + quoted(arg.substr(0, eq)) +
                   "; the options are: " + option_labels_list());
    std::string why;
    const std::string value = arg.substr(eq + 1);
    if (!check_option_value(*label, value, &why)) return usage(shown + ": " + why);
    (label->kind == OptionKind::on_off ? switches : others).push_back({label->label, value, shown});
  }
  for (const auto *list : {&switches, &others})
    for (const auto &g : *list) {
      req->options.emplace_back(g.label, g.value);
      req->option_args.push_back(g.shown);
    }
  return true;
}

}  // namespace modeler
