/*
 * relief.h - a regular global relief grid and bilinear sampling of it.
 *
 * The sample-data maker reads a whole-globe relief (ETOPO5) into a Relief and asks it for the
 * elevation at any longitude and latitude. Rows run from the south (lat0) northwards, columns
 * from lon0 eastwards; longitudes wrap round the globe, latitudes beyond the grid are held at
 * its first or last row. Tests build small Reliefs by hand.
 */
#ifndef TOOLS_RELIEF_H
#define TOOLS_RELIEF_H

#include <cstddef>
#include <vector>

namespace sample {

struct Relief {
  int cols = 0;
  int rows = 0;
  double lon0 = 0.0;     /* longitude of column 0, degrees east */
  double lat0 = 0.0;     /* latitude of row 0 (the southmost row), degrees north */
  double lon_step = 0.0; /* degrees; cols * lon_step is 360 for a global grid */
  double lat_step = 0.0; /* degrees, positive */
  std::vector<float> z;  /* metres, z[row * cols + col]; below zero is sea floor */

  float at_index(int col, int row) const { return z[static_cast<std::size_t>(row) * cols + col]; }
};

/* Where a longitude falls between two columns, and where a latitude falls between two rows:
 * computed once per output column or row, so that a whole tile costs two multiplications and
 * four lookups per sample. */
struct Weight {
  int i0 = 0;
  int i1 = 0;
  double t = 0.0; /* 0 at i0, 1 at i1 */
};
Weight lon_weight(const Relief &relief, double lon);
Weight lat_weight(const Relief &relief, double lat);

double sample_bilinear(const Relief &relief, const Weight &lon, const Weight &lat);
double sample_bilinear(const Relief &relief, double lon, double lat);

}  // namespace sample

#endif
