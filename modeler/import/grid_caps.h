/*
 * grid_caps.h - the mesh resolution the area panel will use for a requested grid.
 *
 * The panel holds 10 to 512 points a side (8192 with a "Maximum error" above 0), and at OK a grid
 * finer than the source's samples in the area (GTOPO30: 120 a degree; GSI: 1600 a degree of
 * longitude, 2400 of latitude; GSI widths held to 30 degrees; km read as 80 km a degree of
 * longitude, 120 of latitude) takes the source's counts on both axes. The user is told when the
 * grid so made differs from the one asked for.
 */
#ifndef MODELER_IMPORT_GRID_CAPS_H
#define MODELER_IMPORT_GRID_CAPS_H

#include <string>

#include "modeler/import/import_args.h"

namespace modeler {

struct PanelGrid {
  long cols = 0, rows = 0;
};

PanelGrid panel_grid(const ImportRequest &request);

/* "" when the panel keeps the grid asked for; else a line saying what it makes, and why. */
std::string grid_change_note(const ImportRequest &request);

}  // namespace modeler

#endif
