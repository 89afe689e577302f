/*
 * main_window.h - the host's main window: the commands, the 3D view, the status line.
 *
 *   +----------------------------------------------------------------+
 *   | [Orogena] [New] [Save...] [Quit]   how to move the view        |
 *   |                                                                |
 *   |            the mesh the host holds, in 3D (view_window.h)        |
 *   |                                                                |
 *   | points, polygons, surfaces, vertex maps, runs since New        |
 *   | heights, wireframe; the last save                              |
 *   | the preview files missing from the working folder, if any     |
 *   +----------------------------------------------------------------+
 *
 * The window is resizable; the view takes what the buttons and the status line leave. After
 * each run the view shows the mesh and fits it; every run adds to the mesh, and New empties
 * it. Save... asks for a path (path_dialog.h), starting from the --save path when there is
 * one: a save that worked is told in the status line, one that failed in a message box, a
 * cancelled dialog changes nothing. A status line too long for the window is shortened in the
 * middle of its paths, never cut off at its end. The status is also printed to stdout
 * ("status: ..." on one line) whenever it changes, as are "run N: ..." and "saved PATH", so
 * that a session can be followed from a terminal.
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
class StatusBox;

class MainWindow {
 public:
  static constexpr int kWidth = 800, kHeight = 600;
  static constexpr int kToolbar = 50, kStatus = 48; /* the view lies between them */

  // save_path: --save, empty when none was given.
  MainWindow(Module &module, const LWServerRecord &server, Host &host,
             const std::string &command_name, const std::string &save_path);
  ~MainWindow();

  // Shows the window and runs until it is closed.
  void run();

  void run_command();
  void new_mesh();
  void save();
  MeshView &view() { return *view_; }

  // What Quit does with --save, once the window has closed: saves the mesh to the --save path
  // unless it is empty (a file there is never replaced by nothing) or that file already holds
  // it (saved there since the last change), and says on stdout what it did. The process exit
  // status: 0, or 1 when the save failed.
  int save_at_quit();

 private:
  void update_status();
  void show_status();
  // The texture image the last run wrote, for the view; empty when the host does not know one.
  std::string run_texture() const;

  Module &module_;
  const LWServerRecord &server_;
  Host &host_;
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Button *run_button_ = nullptr;
  Fl_Button *new_button_ = nullptr;
  Fl_Button *save_button_ = nullptr;
  StatusBox *status_ = nullptr;
  MeshView *view_ = nullptr;
  std::string status_text_;  // on one line, as printed
  std::string status_lines_[3];
  std::string status_label_;  // as shown, fitted to the window's width
  std::string last_save_, last_save_time_;
  std::string save_start_;
  std::string save_path_;  // --save, made absolute
  std::string missing_previews_;
  unsigned long long save_path_revision_ = 0;  // the mesh's revision the --save file holds
  bool save_path_holds_mesh_ = false;
  PrintFields print_fields_;  // as last typed, for the next save
  int runs_ = 0;
  int runs_since_new_ = 0;
  bool running_ = false;
};

}  // namespace modeler

#endif
