/*
 * panel_dump.h - a classic panel's controls as text, one line each, as `dump` prints them:
 *
 *   panel "TITLE"
 *   #N NAME = VALUE      a control with a value (NAME as control_names.h gives it, left out
 *                        when nothing names the control; VALUE as control_value_text)
 *   #N NAME (button)     a button
 *   #N NAME (canvas)     a canvas
 *
 * with " (ghosted)" after a ghosted control.
 */
#ifndef MODELER_BATCH_PANEL_DUMP_H
#define MODELER_BATCH_PANEL_DUMP_H

#include <cstdio>
#include <string>

#include "modeler/services/panels.h"

namespace modeler {

// One control's line, without the line end.
std::string control_dump_line(const Panel &panel, const Control &control);

// The title line and every control's line, flushed.
void dump_panel(std::FILE *out, const Panel &panel);

}  // namespace modeler

#endif
