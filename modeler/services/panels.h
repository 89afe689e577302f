/*
 * panels.h - the classic panels of "LWPanelServices", as the host keeps them.
 *
 * A panel is a titled box of pixel size w x h holding controls at pixel positions. The module
 * paints row texts and boxes through the draw functions; the host records them (texts with
 * their positions, so a front can show them and the batch front can name the controls by
 * them) and keeps an RGB image of the panel into which boxes are filled and rasters blitted.
 *
 * Control classes (ControlKind) and their values (get / set of CTL_VALUE):
 *   "PopupControl", "ChoiceControl"  integer, the index of the chosen item
 *   "NumControl"                     integer
 *   "FloatControl"                   floating point
 *   "DirControl"                     string, as typed (no separator is added)
 *   "ButtonControl", "CanvasControl" none
 * A value set by the module fires no event; a value typed by a person (control_type) does.
 *
 * The panel image is kept only for a front that shows pixels (Front::shows_pixels): for one
 * that does not, the image stays empty (0 x 0) and painting into it costs nothing.
 *
 * Control sizes, in pixels (the host's own choice): number fields 70 x 20; popups and
 * buttons desc.width x 20; directory fields desc.width characters of 6 pixels plus a 20-pixel
 * browse button; choices one 20-pixel cell per item (items side by side, each its text plus
 * 16, or stacked); canvases desc.width x desc.height (square when the width is 0). A label,
 * when given, is drawn left of the field and widens the control by its text width plus 4.
 *
 * Implemented in four parts: panel_service.cpp (create, open, attributes, the live panels),
 * controls.cpp (a control's record, size and attributes), panel_draw.cpp (the draw functions
 * and the image), panel_input.cpp (what a person does to a panel).
 */
#ifndef MODELER_SERVICES_PANELS_H
#define MODELER_SERVICES_PANELS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modeler/services/front.h"
#include "orogena/host/lw_host.h"

namespace modeler {

// The control classes the host knows; "PopupControl" is popup, and so on.
enum class ControlKind { popup, dir, choice, number, floating, button, canvas };

// The kind a control-class name stands for; false for a name the host does not know.
bool control_kind_of(const char *control_class, ControlKind *kind);
// The control-class name of a kind ("PopupControl", ...).
const char *control_class_name(ControlKind kind);

struct Control {
  LWControl lw;  // first: the module's LWControl* is this record's address
  Panel *panel = nullptr;
  int number = 0;  // creation number, from 1
  ControlKind kind = ControlKind::button;
  std::string label;
  std::vector<std::string> items;
  bool vertical = false;
  int x = 0, y = 0, w = 0, h = 0;
  int int_value = 0;
  double float_value = 0.0;
  std::string text_value;
  bool ghosted = false;
  void *user_data = nullptr;
  LWCtlEventFunc event = nullptr;
};

struct PaintedText {
  std::string text;
  int color = 0;
  int x = 0, y = 0;
};

}  // namespace modeler

// The panel handle the module holds is the host's record itself.
struct LWPanel {
  std::string title;
  int x = 0, y = 0, w = 200, h = 100;
  int keep_front = 0;
  void *user_data = nullptr;
  LWPanDrawFunc draw = nullptr;
  LWPanMouseFunc mouse_button = nullptr;
  LWPanMouseFunc mouse_move = nullptr;
  int open_flags = 0;
  bool is_open = false;
  int result = 0;  // of the last open: 1 OK, 0 Cancel
  std::vector<std::unique_ptr<modeler::Control>> controls;
  std::vector<modeler::PaintedText> texts;  // what the draw callback painted, by position
  std::vector<uint8_t> image;               // w x h RGB, row 0 at the top
  int image_w = 0, image_h = 0;
};

namespace modeler {

// The service record handed to modules; its create / destroy / ... act on the current host.
LWPanelFuncs *panel_services();

// Panels the module created and has not destroyed yet.
std::vector<Panel *> live_panels();
// Whether the handle is a panel the module created and has not destroyed.
bool panel_alive(const Panel *panel);
// Sizes the panel's image to the panel, erased to the background, if it is not so already;
// leaves it empty when the current front shows no pixels.
void ensure_panel_image(Panel &panel);
// Destroys every panel still alive (the host's end).
void destroy_all_panels();

/* ---- What a front does with a panel --------------------------------------------------- */

// Asks the module to paint the whole panel (its draw callback, DR_RENDER); the recorded
// texts are replaced by what it paints now.
void panel_draw(Panel &panel);

// The image pixel at (x, y), or black outside the panel.
void panel_pixel(const Panel &panel, int x, int y, uint8_t rgb[3]);

// A person typed `text` into a control: the value is parsed by the control's class (a
// choice or popup takes an item's text, blanks around it ignored, or its index), stored,
// and the control's event runs. False, with a reason, when the text does not fit the
// control (nothing changes then).
bool control_type(Control &control, const std::string &text, std::string *error);

// A person pressed a "ButtonControl": its event runs.
void control_press(Control &control);

// Mouse input in panel coordinates. `kind`: 0 press, 1 move, 2 release. `qualifiers` are
// the IQ_* and MOUSE_* bits; MOUSE_DOWN is added on a press. False when the panel does not
// track the mouse.
bool panel_mouse(Panel &panel, int kind, int qualifiers, int x, int y);

// The value of a control as a person reads it: a number, an item's text, a directory.
std::string control_value_text(const Control &control);

}  // namespace modeler

#endif
