/*
 * panel_internals.h - what the parts of the panel service share, and nothing outside them.
 */
#ifndef MODELER_SERVICES_PANEL_INTERNALS_H
#define MODELER_SERVICES_PANEL_INTERNALS_H

#include "modeler/services/front.h"
#include "modeler/services/panels.h"

namespace modeler {

// The current host's front; null when no host exists.
Front *current_front();

// Tells the front that the panel's look changed.
void tell_panel_changed(Panel &panel);

// Width of a text in the panel font: the front's measure, 6 pixels a byte without a front.
int host_text_width(const char *text);

// The draw functions of the service record.
LWDrawFuncs *panel_draw_funcs();

// A new control of the given kind on a live panel, sized and placed below the last one.
LWControl *add_panel_control(Panel &panel, ControlKind kind, const LWControlDesc *desc,
                             const char *label);

// Whether the control's value is an index into its items (choices and popups).
bool control_has_items(const Control &control);

}  // namespace modeler

#endif
