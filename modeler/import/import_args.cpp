#include "modeler/import/import_args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "modeler/host_options.h"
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
    "East and north are positive; a hemisphere letter and a minus sign exclude each other.\n"
    "A final s is South only in a latitude without d or m (33.5s); elsewhere it is seconds\n"
    "(a width of 20s is 20 arc-seconds). The panel holds whole seconds: a finer angle is\n"
    "rounded to the nearest second. Widths may also be kilometres, as 80km (gsi only).\n"
    "\n"
    "Examples:\n"
    "  modeler import --type gtopo30 --dir sample-data/gtopo30 --center 8d30mE 46d18mN \\\n"
    "      --size 6 3 --grid 120 60 --save out/alps.obj\n"
    "  modeler import --type=gsi --dir=sample-data/gsi --center 140:52:16E 38:13:15N \\\n"
    "      --size 80km 120km --grid 100 100 --option \"Sea polygon=1\" \\\n"
    "      --option \"Output texture=1\" --option \"Texture File=out/sendai.bmp\" \\\n"
    "      --save out/sendai.glb\n"
    "\n";

/* A value checker's way out: CLI11 puts "--name: " before the reason. */
[[noreturn]] void refuse(const std::string &option, const std::string &reason) {
  throw CLI::ValidationError(option, reason);
}

std::string quoted(const std::string &text) {
  return "'" + text + "'";
}

int whole_number(const std::string &option, const std::string &text, long lo, long hi) {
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

double real_number(const std::string &option, const std::string &text) {
  errno = 0;
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || !std::isfinite(v))
    refuse(option, quoted(text) + " is not a number");
  return v;
}

void angle(const std::string &option, const char *what, const std::string &text, AngleKind kind,
           PanelAngle *out) {
  std::string why;
  if (!parse_angle(text, kind, out, &why))
    refuse(option, std::string(what) + " " + quoted(text) + ": " + why);
}

void width(const char *what, const std::string &text, PanelWidth *out) {
  std::string why;
  if (!parse_width(text, out, &why))
    refuse("--size", std::string(what) + " " + quoted(text) + ": " + why);
}

}  // namespace

bool parse_import_args(int argc, char **argv, ImportRequest *req,
                       command_line::CommandLineStop *stop) {
  CLI::App app{k_description, "modeler import"};
  command_line::add_common_options(app);
  app.footer(std::string(k_angles_and_examples) + command_line::exit_codes_help());
  std::string type, mode;
  std::vector<std::string> raw_options;

  app.add_option_function<std::string>(
         "--type",
         [&](const std::string &v) {
           if (v == "gtopo30" || v == "GTOPO30")
             req->gsi = false;
           else if (v == "gsi" || v == "GSI")
             req->gsi = true;
           else
             refuse("--type", quoted(v) + " is neither gtopo30 nor gsi");
         },
         "gtopo30 (\"USGS DEM\" tiles such as E100N40.DEM) or gsi (\"GSI MEM\" 50 m mesh files "
         "such as 564042.MEM)")
      ->type_name("gtopo30|gsi")
      ->required();
  app.add_option_function<std::string>(
         "--dir",
         [&](const std::string &v) {
           if (v.empty() || v.size() > 250)
             refuse("--dir", "the folder name must have 1 to 250 characters, not " +
                                 std::to_string(v.size()));
           req->dir = v;
         },
         "The data folder; files are found in it and up to four folder levels below it")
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
      ->expected(2)
      ->required();
  app.add_option_function<std::vector<std::string>>(
         "--size",
         [&](const std::vector<std::string> &v) {
           width("longitude width", v[0], &req->lon_width);
           width("latitude width", v[1], &req->lat_width);
         },
         "Longitude and latitude widths: angles, or kilometres as 80km (gsi only)")
      ->type_name("W H")
      ->expected(2)
      ->required();
  app.add_option_function<std::vector<std::string>>(
         "--grid",
         [&](const std::vector<std::string> &v) {
           req->cols = whole_number("--grid", v[0], 1, 100000);
           req->rows = whole_number("--grid", v[1], 1, 100000);
         },
         "Mesh resolution: points across and up (the panel holds 10 to 512, and no more than "
         "the data's samples; a changed grid is reported)")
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
           if (v != "projection" && v != "geocentric")
             refuse("--mode", quoted(v) + " is neither projection nor geocentric");
           req->mode_given = true;
           req->geocentric = v == "geocentric";
         },
         "Coordinate mode: projection (flat, the default) or geocentric")
      ->type_name("projection|geocentric");
  app.add_option_function<std::vector<std::string>>(
         "--scale",
         [&](const std::vector<std::string> &v) {
           for (int k = 0; k < 3; ++k) req->scale[k] = real_number("--scale", v[k]);
           req->scale_given = true;
         },
         "\"Scale X\", \"Y\", \"Z\" of the panel")
      ->type_name("X Y Z")
      ->expected(3);
  app.add_option("--option", raw_options,
                 "A control of the \"Advanced option\" panel by its label, e.g.\n"
                 "--option Triangulation=0  --option \"Sea polygon=1\"\n"
                 "--option \"Output texture=1\"  --option \"Texture File=out/tex.bmp\"\n"
                 "--option \"High=1 1 1\"; a wrong label lists them all")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app.add_option("--images", req->images_dir,
                 "The host's Images folder, where the texture goes by default")
      ->type_name("DIR")
      ->check(command_line::not_empty());
  app.add_option("--module", req->module_path,
                 "The plug-in module (default: " MODELER_MODULE_FILE " beside modeler)")
      ->type_name("PATH")
      ->check(command_line::not_empty());
  add_stl_base_option(app, &req->stl_base_depth);
  app.add_flag("-q,--quiet", req->quiet, "No progress bar and no summary; errors still show");
  app.add_flag("--show-script", req->show_script,
               "Print the batch script that would be typed, and stop");

  if (!command_line::parse_command_line(app, argc, argv, stop)) return false;

  /* --- What the options together must satisfy --- */
  auto usage = [&](const std::string &reason) {
    *stop = command_line::usage_error("modeler import", reason);
    return false;
  };
  if (!req->gsi && (req->lon_width.in_km || req->lat_width.in_km))
    return usage(
        "--size: widths in km are for --type gsi only (the panel takes degrees for "
        "gtopo30)");
  struct Given {
    std::string label, value, shown;
  };
  std::vector<Given> switches, others;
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
