/*
 * etopo5_reader.h - loads ETOPO5, the 5-arc-minute global relief, from its netCDF file.
 *
 * Debian's ferret-datasets ships it as /usr/share/ferret-vis/data/etopo5.cdf: one 2-D
 * variable (ROSE, metres, sea floor negative) over a longitude and a latitude axis. The
 * loader accepts either latitude order and returns the grid south row first.
 */
#ifndef TOOLS_ETOPO5_READER_H
#define TOOLS_ETOPO5_READER_H

#include <string>

#include "tools/relief.h"

namespace sample {

/* Where Debian installs the file. */
extern const char *const kDefaultEtopo5Path;

/* On failure returns false with a one-line reason naming the file. Missing values become
 * sea floor (-1 m), so that they never turn into land. */
bool load_etopo5(const std::string &path, Relief *relief, std::string *error);

}  // namespace sample

#endif
