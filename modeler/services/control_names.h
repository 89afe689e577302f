/*
 * control_names.h - how the host names a panel's controls, as a person sees them: the batch
 * front's script addresses them so, and both fronts' panel dumps (panel_dump.h) show them.
 *
 * A control with a label is named by its label. A control without one is named from the
 * texts the panel's draw callback painted (services/panels.h records them with their
 * positions) by two parts, each left out when empty:
 *
 *   row text  the row's label: the leftmost text of the control's row that starts left of
 *             the row's first control ("Center Longitude");
 *   heading   the text that names the control's column within the row: the nearest text
 *             between the previous control of the row and this one when it begins with a
 *             blank (a label pushed right against the field it names, "   Lat."), otherwise
 *             the first text after this control's left edge and before the next control that
 *             does not begin with a blank (a unit or column heading after the field, "(min)").
 *
 * A text belongs to the control's row when its y lies within the control's first 20 pixels;
 * the controls of a row are those whose tops lie within 10 pixels of each other. Texts are
 * compared without the blanks at their ends. A choice or popup that gets no text at all is
 * named by its items joined with "/" ("Selct/Zoom/Move"). Every control is also #N, its
 * creation number.
 *
 * So the area panel's fields read "Center Longitude" (the hemisphere choice),
 * "Center Longitude" "(deg)", "Mesh resolution Long.", "Mesh resolution Long." "Lat.",
 * "Scale  X" "Y", and so on.
 */
#ifndef MODELER_SERVICES_CONTROL_NAMES_H
#define MODELER_SERVICES_CONTROL_NAMES_H

#include <string>
#include <vector>

#include "modeler/services/panels.h"

namespace modeler {

// The name parts of a control (one part for a label or a lone row text, two with a heading,
// none when nothing names it).
std::vector<std::string> control_name(const Panel &panel, const Control &control);

// The name as the dump prints it: each part quoted, separated by a blank.
std::string control_name_text(const Panel &panel, const Control &control);

// Finds the control that `words` name: "#N", one part, or two parts. Null with a reason when
// none or more than one matches.
Control *find_control(Panel &panel, const std::vector<std::string> &words, std::string *error);

}  // namespace modeler

#endif
