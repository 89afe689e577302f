/*
 * import_args.h - the command line of `modeler import`, checked and turned into panel values.
 *
 *   modeler import --type gtopo30|gsi|raster --dir DIR
 *                  (--center LON LAT --size W H | --bounds WEST SOUTH EAST NORTH) --grid COLS ROWS
 *                  --save FILE [--mode projection|geocentric|local]
 *                  [--scale X Y Z | --exaggeration F]
 *                  [--stl-base DEPTH | --print-size MM [--base MM]] [--bands N]
 *                  [--option NAME=VALUE]... [--images DIR] [--module PATH] [-q]
 *                  [--show-script] [--help] [--version]
 *
 * Options take `--opt value` or `--opt=value`. Angles and widths are read as angle_text.h
 * says; every bad value stops the parse with one line that names the option and the value
 * the user typed.
 */
#ifndef MODELER_IMPORT_IMPORT_ARGS_H
#define MODELER_IMPORT_IMPORT_ARGS_H

#include <string>
#include <utility>
#include <vector>

#include "modeler/import/angle_text.h"

namespace command_line {
struct CommandLineStop;
}  // namespace command_line

namespace modeler {

struct ImportRequest {
  bool gsi = false;    /* --type gsi: "GSI MEM"; gtopo30: "USGS DEM" */
  bool raster = false; /* --type raster: "GDAL RASTER" (dir may be a file) */
  std::string dir;
  PanelAngle center_lon, center_lat;
  PanelWidth lon_width, lat_width;
  int cols = 0, rows = 0;
  bool mode_given = false;
  bool geocentric = false;
  bool local = false; /* --mode local: "LOCAL" */
  bool scale_given = false;
  double scale[3] = {1.0, 1.0, 1.0};
  bool exaggeration_given = false; /* --exaggeration: the panel's "Scale Y" alone */
  double exaggeration = 1.0;
  /* label as the panel shows it, value; switches first, so that the controls they enable
   * can be typed into whatever order the user gave */
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> option_args; /* each option as the user typed it, same order */
  std::string images_dir;
  std::string module_path;
  std::string save_path;
  bool quiet = false;
  double stl_base_depth = -1.0;  // --stl-base; negative: the writer\'s default
  double print_size_mm = 0.0;    // --print-size; 0: the print files keep metres
  double base_mm = -1.0;         // --base; negative: the writer's default
  int bands = 0;                 // --bands: the .3mf's elevation bands
  bool show_script = false;
  std::string bounds_note; /* what --bounds became when it had to round; empty otherwise */
};

/* argv[0] is "import". True to go on; false with *stop filled (--help, --version, or a bad
 * command line). */
bool parse_import_args(int argc, char **argv, ImportRequest *request,
                       command_line::CommandLineStop *stop);

}  // namespace modeler

#endif
