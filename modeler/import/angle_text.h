/*
 * angle_text.h - angles and widths as a person writes them, read into what the area panel
 * holds: a hemisphere and whole degrees, minutes and seconds (a finer angle is rounded to the
 * nearest second).
 *
 *   decimal degrees      140.87   -33.5   140.87E   33.5S
 *   degrees, minutes, seconds with d, m, s   140d52m16sE   38d13m15s   2d30m   20s
 *   the same with colons 140:52:16E   38:13:15N   38:13N
 *
 * Letters in either case. A hemisphere letter (E/W for a longitude, N/S for a latitude, none
 * for a width) and a minus sign exclude each other. A final s after a digit is South only in
 * a latitude without d or m ("33.5S"); everywhere else it is the seconds ("38d13m15s", a
 * width "20s", a longitude "20s").
 */
#ifndef MODELER_IMPORT_ANGLE_TEXT_H
#define MODELER_IMPORT_ANGLE_TEXT_H

#include <string>

namespace modeler {

/* An angle as the panel's fields show it. */
struct PanelAngle {
  bool negative = false; /* West or South */
  int deg = 0;
  int min = 0;
  int sec = 0;
};

enum class AngleKind { longitude, latitude, width };

/* Parses one angle. Longitudes lie in -180..180, latitudes in -90..90, widths above 0 and up
 * to 360. False with a reason (without the argument's name) otherwise. */
bool parse_angle(const std::string &text, AngleKind kind, PanelAngle *angle, std::string *error);

/* A width: an angle, or kilometres with a "km" suffix ("80km", "12.5km"). */
struct PanelWidth {
  bool in_km = false;
  double km = 0.0;
  PanelAngle angle;
};
bool parse_width(const std::string &text, PanelWidth *width, std::string *error);

}  // namespace modeler

#endif
