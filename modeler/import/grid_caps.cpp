#include "modeler/import/grid_caps.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace modeler {

namespace {

constexpr long k_grid_min = 10, k_grid_max = 512, k_grid_max_adaptive = 8192;

// The limits are settled before the cast, since converting an out-of-range double to an integer is
// undefined. The negated test also catches NaN, which gives 0.
long truncated(double v) {
  if (!(v > static_cast<double>(INT_MIN))) return v != v ? 0 : INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<long>(v);
}

// With an error bound the panel's grid controls take grids beyond 512.
bool adaptive(const ImportRequest &req) {
  for (const auto &o : req.options)
    if (o.first == "Maximum error" && std::strtod(o.second.c_str(), nullptr) > 0.0) return true;
  return false;
}

long grid_max(const ImportRequest &req) {
  return adaptive(req) ? k_grid_max_adaptive : k_grid_max;
}

long clamp_grid(long v, long max) {
  return v < k_grid_min ? k_grid_min : v > max ? max : v;
}

/* The width in degrees as the panel computes it from what was typed. */
double width_degrees(const PanelWidth &w, bool longitude, bool gsi) {
  double d;
  if (w.in_km) {
    d = w.km * (longitude ? 0.0125 : 0.008333333333333333);
  } else {
    // In the panel's order: seconds, minutes, degrees.
    d = std::fabs(w.angle.sec * 0.0002777777777777778 + w.angle.min * 0.016666666666666666 +
                  w.angle.deg);
  }
  if (d > 360.0) d = 360.0;
  if (gsi && d > 30.0) d = 30.0;
  return d;
}

}  // namespace

PanelGrid panel_grid(const ImportRequest &req) {
  PanelGrid g;
  g.cols = clamp_grid(req.cols, grid_max(req));
  g.rows = clamp_grid(req.rows, grid_max(req));
  const double lon = width_degrees(req.lon_width, true, req.gsi);
  const double lat = width_degrees(req.lat_width, false, req.gsi);
  // A raster's samples are only known once it is read: the panel caps nothing there.
  if (req.raster) return g;
  const long src_cols = truncated(lon * (req.gsi ? 1600.0 : 120.0));
  const long src_rows = truncated(lat * (req.gsi ? 2400.0 : 120.0));
  if (static_cast<double>(g.cols) > 0.99 * static_cast<double>(src_cols) ||
      static_cast<double>(g.rows) > 0.99 * static_cast<double>(src_rows)) {
    g.cols = src_cols;
    g.rows = src_rows;
  }
  return g;
}

std::string grid_change_note(const ImportRequest &req) {
  const PanelGrid g = panel_grid(req);
  if (g.cols == req.cols && g.rows == req.rows) return "";
  const long max = grid_max(req);
  const bool clamped =
      clamp_grid(req.cols, max) != req.cols || clamp_grid(req.rows, max) != req.rows;
  const bool capped = g.cols != clamp_grid(req.cols, max) || g.rows != clamp_grid(req.rows, max);
  std::string why;
  if (clamped)
    why = "the panel takes 10 to " + std::to_string(max) + " points a side" +
          (adaptive(req) ? "" : " (8192 with --max-error)");
  if (capped)
    why += std::string(why.empty() ? "" : "; ") + "a grid finer than the data (" +
           std::to_string(g.cols) + " x " + std::to_string(g.rows) +
           " samples in this area) takes the data's own";
  return "--grid " + std::to_string(req.cols) + " " + std::to_string(req.rows) + " becomes " +
         std::to_string(g.cols) + " x " + std::to_string(g.rows) + ": " + why;
}

}  // namespace modeler
