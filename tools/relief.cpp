/*
 * Splits bilinear sampling into two steps: a position along each axis becomes two neighbouring
 * indices and a fraction, then four grid values are blended, first along longitude, then latitude.
 * The weights are valid only for the relief they were computed from.
 */
#include "tools/relief.h"

#include <cmath>

namespace sample {

Weight lon_weight(const Relief &relief, double lon) {
  double pos = (lon - relief.lon0) / relief.lon_step;
  double cell = std::floor(pos);
  Weight w;
  w.t = pos - cell;
  // Column indices wrap round the globe, also for longitudes several turns away.
  long c = static_cast<long>(cell) % relief.cols;
  // The remainder keeps the sign of a negative cell: with four 90-degree columns from 0, longitude
  // -45 gives cell -1, hence columns 3 and 0.
  if (c < 0) c += relief.cols;
  w.i0 = static_cast<int>(c);
  w.i1 = (w.i0 + 1) % relief.cols;
  return w;
}

Weight lat_weight(const Relief &relief, double lat) {
  double pos = (lat - relief.lat0) / relief.lat_step;
  Weight w;
  if (pos <= 0.0) {
    return w;  // held at the first row
  }
  // Includes the last row itself, which has no row after it.
  if (pos >= relief.rows - 1) {
    w.i0 = w.i1 = relief.rows - 1;
    return w;
  }
  double cell = std::floor(pos);
  w.i0 = static_cast<int>(cell);
  w.i1 = w.i0 + 1;
  w.t = pos - cell;
  return w;
}

double sample_bilinear(const Relief &relief, const Weight &lon, const Weight &lat) {
  double south =
      relief.at_index(lon.i0, lat.i0) * (1.0 - lon.t) + relief.at_index(lon.i1, lat.i0) * lon.t;
  double north =
      relief.at_index(lon.i0, lat.i1) * (1.0 - lon.t) + relief.at_index(lon.i1, lat.i1) * lon.t;
  return south * (1.0 - lat.t) + north * lat.t;
}

double sample_bilinear(const Relief &relief, double lon, double lat) {
  return sample_bilinear(relief, lon_weight(relief, lon), lat_weight(relief, lat));
}

}  // namespace sample
