/*
 * panel_dump.h - a classic panel's controls as text, one line each, as both fronts print them.
 *
 * The batch front's `dump` prints every control:
 *
 *   panel "TITLE"
 *   #N NAME = VALUE      a control with a value (NAME as control_names.h gives it, left out
 *                        when nothing names the control; VALUE as control_value_text)
 *   #N NAME (button)     a button
 *   #N NAME (canvas)     a canvas
 *
 * with " (ghosted)" after a ghosted control. The windowed front prints a panel when it closes,
 * so that a session can be followed from a terminal: the title line says how it closed
 * (`panel "TITLE" OK` or `Cancel`), and only the controls with a value follow.
 */
#ifndef MODELER_SERVICES_PANEL_DUMP_H
#define MODELER_SERVICES_PANEL_DUMP_H

#include <cstdio>
#include <string>

#include "modeler/services/panels.h"

namespace modeler {

// One control's line, without the line end.
std::string control_dump_line(const Panel &panel, const Control &control);

// The title line and every control's line, flushed.
void dump_panel(std::FILE *out, const Panel &panel);

// The title line with how the panel closed (`result` as Front::run_panel answers it) and the
// lines of the controls that hold a value, flushed.
void dump_closed_panel(std::FILE *out, const Panel &panel, int result);

}  // namespace modeler

#endif
