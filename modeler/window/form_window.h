/*
 * form_window.h - a form panel ("LWXPanel") as a real modal window.
 *
 * The controls are laid out one a row, group by group (each group a framed box under its
 * label), then any control in no group. Switches are check buttons, numbers and texts input
 * fields, a file name has a file chooser, a colour a swatch that opens the colour picker, a
 * button runs its click handler. A control whose enabling switch is off is inactive. Every
 * change goes through the host's input functions, which run the module's change handler;
 * the whole form is then brought back in step with the panel's values.
 */
#ifndef MODELER_WINDOW_FORM_WINDOW_H
#define MODELER_WINDOW_FORM_WINDOW_H

#include "modeler/services/xpanel.h"

namespace modeler {

// Shows the form until the person closes it: 1 for OK, 0 for Cancel (or the window closed).
int run_form_window(XPanel &panel);

}  // namespace modeler

#endif
