/*
 * front.h - what a front of the host stand-in does: drawing and input, nothing else.
 *
 * The host's services (services/host.h) keep every panel, control, raster, form panel and
 * monitor in memory and answer the module's calls. Whenever a call needs a person - a panel
 * opened modally, a form panel posted, a message shown, progress, the keyboard - the services
 * hand it to the Front. Two fronts exist:
 *
 *   - batch (batch/batch_front.h): nothing is drawn; a script answers the panels;
 *   - windowed (modeler/window/, FLTK): real windows, a real mouse and keyboard.
 *
 * A front changes a panel only the way a person would, through the input functions of
 * services/panels.h and services/xpanel.h (type into a control, press a button, move the
 * mouse), so both fronts drive the module alike.
 *
 * Everything runs on the thread that called the activation: run_panel and run_xpanel block
 * and call back into the module (draw, control events, mouse) before they return.
 */
#ifndef MODELER_SERVICES_FRONT_H
#define MODELER_SERVICES_FRONT_H

#include <string>

struct LWPanel;
struct LWXPanel;

namespace modeler {

using Panel = ::LWPanel;
using XPanel = ::LWXPanel;

enum class MessageKind { info, warning, error };

class Front {
 public:
  virtual ~Front() = default;

  // A classic panel opened with the blocking flag: show it, draw it (panel_draw), feed it
  // input until the person closes it. Returns 1 for OK, 0 for Cancel.
  virtual int run_panel(Panel &panel) = 0;

  // A form panel posted modally: 1 for OK, 0 for Cancel.
  virtual int run_xpanel(XPanel &panel) = 0;

  // An info, warning or error box; line2 may be null.
  virtual void show_message(MessageKind kind, const char *line1, const char *line2) = 0;

  // The dynamic monitor: begin with the phase's total, step with the count done so far.
  // monitor_step returns non-zero when the person asked to stop.
  virtual void monitor_begin(const std::string &title, const std::string &caption,
                             unsigned int total) = 0;
  virtual int monitor_step(unsigned int done, unsigned int total) = 0;
  virtual void monitor_end() = 0;

  // The asynchronous key state: is the key (Windows virtual-key number) down now?
  virtual bool key_down(int virtual_key) = 0;

  // Width in pixels of a text in the panel font.
  virtual int text_width(const char *text);

  // Whether anything ever looks at the pixels of panels and rasters. A front that shows none
  // (the batch front) spares the host drawing them: images and rasters keep no pixels then.
  virtual bool shows_pixels() const { return true; }

  // The module painted into a panel (text, box, blitted raster) or changed a control's look:
  // a windowed front repaints it; the batch front has nothing to do.
  virtual void panel_changed(Panel &panel) { (void)panel; }
};

}  // namespace modeler

#endif
