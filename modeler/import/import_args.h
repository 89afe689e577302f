/*
 * import_args.h - the command line of `modeler import`, checked and turned into panel values.
 *
 *   modeler import --type gtopo30|gsi --dir DIR --center LON LAT --size W H --grid COLS ROWS
 *                  [--mode projection|geocentric] [--scale X Y Z] [--option NAME=VALUE]...
 *                  [--images DIR] [--module PATH] --save FILE
 *
 * Angles are read into what the area panel holds: a hemisphere and whole degrees, minutes and
 * seconds (a decimal angle is rounded to the nearest second). Every bad value gets a one-line
 * reason that names its argument.
 */
#ifndef MODELER_IMPORT_IMPORT_ARGS_H
#define MODELER_IMPORT_IMPORT_ARGS_H

#include <string>
#include <utility>
#include <vector>

namespace modeler {

/* An angle as the panel's fields show it. */
struct PanelAngle {
  bool negative = false; /* West or South */
  int deg = 0;
  int min = 0;
  int sec = 0;
};

enum class AngleKind { longitude, latitude, width };

/* Parses one angle. Forms (letters in either case):
 *   decimal degrees      140.87   -33.5   140.87E   33.5S
 *   degrees, minutes, seconds with d, m, s   140d52m16sE   38d13m15s   2d30m
 *   the same with colons 140:52:16E   38:13:15N   38:13N
 * A hemisphere letter (E/W for a longitude, N/S for a latitude, none for a width) and a minus
 * sign exclude each other. Longitudes lie in -180..180, latitudes in -90..90, widths above 0
 * and up to 360. False with a reason (without the argument's name) otherwise. */
bool parse_angle(const std::string &text, AngleKind kind, PanelAngle *angle, std::string *error);

/* A width: an angle, or kilometres with a "km" suffix ("80km", "12.5km"). */
struct PanelWidth {
  bool in_km = false;
  double km = 0.0;
  PanelAngle angle;
};
bool parse_width(const std::string &text, PanelWidth *width, std::string *error);

struct ImportRequest {
  bool gsi = false; /* --type gsi: "GSI MEM"; gtopo30: "USGS DEM" */
  std::string dir;
  PanelAngle center_lon, center_lat;
  PanelWidth lon_width, lat_width;
  int cols = 0, rows = 0;
  bool mode_given = false;
  bool geocentric = false;
  bool scale_given = false;
  double scale[3] = {1.0, 1.0, 1.0};
  std::vector<std::pair<std::string, std::string>> options; /* label, value */
  std::string images_dir;
  std::string module_path;
  std::string save_path;
};

/* argv[0] is "import". False with a one-line reason naming the argument; *help is set (and
 * true returned) for --help. */
bool parse_import_args(int argc, char **argv, ImportRequest *request, bool *help,
                       std::string *error);

const char *import_usage();

}  // namespace modeler

#endif
