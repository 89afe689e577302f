/*
 * panel_readback.h - what the area panel made of the values `modeler import` typed.
 *
 * The panel limits and normalises a value as it is typed (a latitude width above 180 degrees,
 * a grid below 10, a negative scale, 180 E shown as 180 W). When OK is pressed, every control
 * the import typed into is read back, and each one that does not show what was typed gives
 * a note in the user's terms:
 *
 *   --center: the panel made "Center Longitude" East into West (180 E is 180 W, the same
 *   meridian)
 */
#ifndef MODELER_IMPORT_PANEL_READBACK_H
#define MODELER_IMPORT_PANEL_READBACK_H

#include <string>
#include <vector>

#include "modeler/batch/batch_front.h"

namespace modeler {

/* One note per control that shows another value than the text typed into it, named by the
 * argument the typing action came from. */
std::vector<std::string> panel_changes(const Panel &panel,
                                       const std::vector<BatchFront::TypedValue> &typed);

}  // namespace modeler

#endif
