/*
 * window_front.h - the host stand-in with real windows (FLTK).
 *
 * run_windowed() opens the host's main window (main_window.h): the command buttons
 * ("Orogena", Save..., Quit), a 3D view of the mesh the host holds (view_window.h) and a status
 * line. Running the command activates the module; every panel it opens then becomes a real
 * modal window:
 *
 *   classic panels  the panel's own image (painted boxes, blitted rasters) under its painted
 *                   row texts, one FLTK widget per control at its pixel position, OK / Cancel;
 *                   texts measured and drawn in one packaged font, numbers rounded to what
 *                   their fields can show; mouse events reach the module with the IQ_* / MOUSE_*
 * qualifier bits; form panels     the controls by group, switches that enable others, colour
 * pickers, file dialogs that take a typed path (path_dialog.h), OK / Cancel; messages message
 * boxes; the monitor a progress window; the keyboard    the real Escape key, read at the moment of
 * each abort poll.
 *
 * Whatever a person does goes through the host's input functions (services/panels.h,
 * services/xpanel.h), exactly as the batch front's script lines do. When a panel closes, how
 * it closed and its controls with a value are printed to stdout in the lines of the batch
 * front's `dump` (services/panel_dump.h), and after each run
 * a "run N: P points, Q polygons" line, so that a session can be followed from a terminal.
 * With --save the mesh is also saved when the main window closes.
 */
#ifndef MODELER_WINDOW_WINDOW_FRONT_H
#define MODELER_WINDOW_WINDOW_FRONT_H

#include <memory>
#include <string>

#include "modeler/host_options.h"
#include "modeler/services/front.h"

class Fl_Window;
class Fl_Progress;
class Fl_Box;

namespace modeler {

class WindowFront : public Front {
 public:
  WindowFront();
  ~WindowFront() override;

  int run_panel(Panel &panel) override;
  int run_xpanel(XPanel &panel) override;
  void show_message(MessageKind kind, const char *line1, const char *line2) override;
  void monitor_begin(const std::string &title, const std::string &caption,
                     unsigned int total) override;
  int monitor_step(unsigned int done, unsigned int total) override;
  void monitor_end() override;
  bool key_down(int virtual_key) override;
  int text_width(const char *text) override;
  void panel_changed(Panel &panel) override;

 private:
  std::unique_ptr<Fl_Window> monitor_window_;
  Fl_Progress *monitor_bar_ = nullptr;
  Fl_Box *monitor_caption_ = nullptr;
  std::string monitor_title_, monitor_label_;
  unsigned long long monitor_percent_ = 0;
};

// The windowed host from start to end; the process exit status.
int run_windowed(const HostOptions &options);

}  // namespace modeler

#endif
