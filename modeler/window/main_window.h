/*
 * main_window.h - the host's main window: the commands, the 3D view, the status line.
 *
 *   +----------------------------------------------------------------+
 *   | [Orogena] [Save...] [Quit]   how to move the view              |
 *   |                                                                |
 *   |            the mesh the host holds, in 3D (mesh_view.h)        |
 *   |                                                                |
 *   | points, polygons, surfaces, vertex maps; the last save         |
 *   +----------------------------------------------------------------+
 *
 * The window is resizable; the view takes what the buttons and the status line leave. After
 * each run the view shows the mesh and fits it. Save... asks for a path (path_dialog.h): a
 * save that worked is told in the status line, one that failed in a message box, a cancelled
 * dialog changes nothing. The status line is also printed to stdout ("status: ...") whenever
 * it changes, as are "run N: ..." and "saved PATH", so that a session can be followed from a
 * terminal.
 */
#ifndef MODELER_WINDOW_MAIN_WINDOW_H
#define MODELER_WINDOW_MAIN_WINDOW_H

#include <memory>
#include <string>

#include "modeler/window/path_dialog.h"
#include "orogena/host/lw_host.h"

class Fl_Double_Window;
class Fl_Button;
class Fl_Box;

namespace modeler {

class Host;
class Module;
class MeshView;

class MainWindow {
 public:
  static constexpr int kWidth = 800, kHeight = 600;
  static constexpr int kToolbar = 50, kStatus = 26; /* the view lies between them */

  MainWindow(Module &module, const LWServerRecord &server, Host &host,
             const std::string &command_name);
  ~MainWindow();

  // Shows the window and runs until it is closed.
  void run();

  void run_command();
  void save();
  MeshView &view() { return *view_; }

 private:
  void update_status();
  // The texture image the last run wrote, for the view; empty when the host does not know one.
  std::string run_texture() const;

  Module &module_;
  const LWServerRecord &server_;
  Host &host_;
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Button *run_button_ = nullptr;
  Fl_Button *save_button_ = nullptr;
  Fl_Box *status_ = nullptr;
  MeshView *view_ = nullptr;
  std::string status_text_;
  std::string last_save_;
  std::string save_start_;
  PrintFields print_fields_;  // as last typed, for the next save
  int runs_ = 0;
  bool running_ = false;
};

}  // namespace modeler

#endif
