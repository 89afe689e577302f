/*
 * panel_window.h - a classic panel as a real modal window.
 *
 * The panel's image and painted texts are shown at their pixel positions, each control is an
 * FLTK widget at its place (ghosted controls inactive), and OK / Cancel sit in a strip below
 * the panel. Typing, choosing, pressing and mouse input go to the module through the host's
 * input functions; after each, the widgets are brought back in step with the controls, since
 * the module may have changed any of them.
 */
#ifndef MODELER_WINDOW_PANEL_WINDOW_H
#define MODELER_WINDOW_PANEL_WINDOW_H

#include "modeler/services/panels.h"

namespace modeler {

// Shows the panel until the person closes it: 1 for OK, 0 for Cancel (or the window closed).
int run_panel_window(Panel &panel);

// The module painted into the panel or changed a control: repaint it if it is shown.
void panel_window_changed(Panel &panel);

// The panel font, in which the module's texts are measured and drawn.
int panel_text_width(const char *text);

// Height of the OK / Cancel strip below a panel.
constexpr int kButtonStrip = 40;

}  // namespace modeler

#endif
