// The host's main window.
#include "modeler/window/main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <ctime>

#include "modeler/host_options.h"
#include "modeler/host_start.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/module_loader.h"
#include "modeler/services/host.h"
#include "modeler/window/mesh_view.h"
#include "modeler/window/path_dialog.h"

namespace modeler {

namespace {

const char *const kMeshPatterns =
    "Meshes (*.{obj,glb,stl,3mf})\tWavefront OBJ (*.obj)\tBinary glTF (*.glb)\tSTL (*.stl)\t"
    "3MF (*.3mf)\tAll files (*)";

std::string typed(double value, bool given) {
  if (!given) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string with_thousands(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string clock_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

MainWindow::MainWindow(Module &module, const LWServerRecord &server, Host &host,
                       const std::string &command_name)
    : module_(module), server_(server), host_(host) {
  save_start_ = working_directory() + "/mesh.obj";
  // The print settings start as the command line gave them.
  const MeshSaveOptions given = mesh_save_options(host_.mesh());
  print_fields_.size_mm = typed(given.print_size_mm, given.print_size_mm > 0);
  print_fields_.base_mm = typed(given.base_mm, given.base_mm >= 0);
  print_fields_.bands = typed(given.bands, given.bands > 0);
  window_ = std::make_unique<Fl_Double_Window>(kWidth, kHeight, "Modeler");
  window_->begin();

  /* --- Commands; only the hint beside them grows with the window --- */
  auto *toolbar = new Fl_Group(0, 0, kWidth, kToolbar);
  run_button_ = new Fl_Button(10, 10, 130, 30);
  run_button_->copy_label(command_name.c_str());
  run_button_->callback([](Fl_Widget *, void *d) { static_cast<MainWindow *>(d)->run_command(); },
                        this);
  save_button_ = new Fl_Button(150, 10, 130, 30, "Save...");
  save_button_->callback([](Fl_Widget *, void *d) { static_cast<MainWindow *>(d)->save(); }, this);
  auto *quit = new Fl_Button(290, 10, 120, 30, "Quit");
  quit->callback([](Fl_Widget *, void *d) { static_cast<Fl_Window *>(d)->do_callback(); },
                 window_.get());
  auto *hint = new Fl_Box(420, 5, kWidth - 425, 40,
                          "Drag: orbit   Shift- or middle-drag: pan   Wheel: zoom\n"
                          "T: top   O: oblique   R: reset   W: wireframe   E: heights");
  hint->labelsize(11);
  hint->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  toolbar->resizable(hint);
  toolbar->end();

  /* --- The view, and the status line under it --- */
  view_ = new MeshView(0, kToolbar, kWidth, kHeight - kToolbar - kStatus);
  view_->on_view_changed = [this] { update_status(); };
  view_->on_message = [](const std::string &text) {
    std::printf("warning: %s\n", text.c_str());
    std::fflush(stdout);
  };
  status_ = new Fl_Box(0, kHeight - kStatus, kWidth, kStatus);
  status_->box(FL_THIN_DOWN_BOX);
  status_->labelsize(12);
  status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  window_->end();
  window_->resizable(view_);
  window_->size_range(440, 240);
  window_->callback(
      [](Fl_Widget *w, void *d) {
        // Escape does not quit the host; a run in progress keeps the window.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        if (static_cast<MainWindow *>(d)->running_) return;
        w->hide();
      },
      this);
  view_->show_mesh(host_.mesh());
}

MainWindow::~MainWindow() = default;

void MainWindow::run() {
  window_->show();
  view_->show();
  Fl::run();
}

void MainWindow::update_status() {
  const MeshSummary s = mesh_summary(host_.mesh());
  std::string text = "points " + with_thousands(s.points) + "   polygons " +
                     with_thousands(s.polygons) + "   surfaces ";
  if (s.surfaces.empty()) text += "none";
  for (std::size_t i = 0; i < s.surfaces.size(); i++)
    text += (i > 0 ? ", " : "") + s.surfaces[i].first;
  text += "   vertex maps ";
  if (s.vertex_maps.empty()) text += "none";
  for (std::size_t i = 0; i < s.vertex_maps.size(); i++)
    text += (i > 0 ? ", " : "") + s.vertex_maps[i];
  const float x = view_->exaggeration();
  text += "   heights x" + std::to_string(static_cast<int>(x));
  if (view_->wireframe()) text += "   wireframe";
  if (!last_save_.empty()) text += "   saved " + last_save_;
  if (text == status_text_) return;
  status_text_ = text;
  status_->copy_label(status_text_.c_str());
  std::printf("status: %s\n", status_text_.c_str());
  std::fflush(stdout);
}

std::string MainWindow::run_texture() const {
  // The host records the texture a run wrote ("Output texture"), which the view then draws
  // through the TXUV map.
  return mesh_texture(host_.mesh());
}

void MainWindow::run_command() {
  if (running_) return;
  running_ = true;
  run_button_->deactivate();
  save_button_->deactivate();
  const int rc =
      module_.activate(server_, LW_COMMAND_VERSION, host_.global_function(), host_.command());
  host_.end_activation();
  running_ = false;
  runs_++;
  const MeshSummary s = mesh_summary(host_.mesh());
  std::printf("run %d: %zu points, %zu polygons\n", runs_, s.points, s.polygons);
  if (rc != 0) std::printf("run %d: the activation returned %d\n", runs_, rc);
  std::fflush(stdout);
  view_->set_texture(run_texture());
  view_->show_mesh(host_.mesh());
  update_status();
  run_button_->activate();
  save_button_->activate();
}

void MainWindow::save() {
  std::string path;
  PrintFields print = print_fields_;
  if (!ask_path("Save the mesh", PathKind::save_file, save_start_, kMeshPatterns, &path, &print))
    return;
  save_start_ = path;
  print_fields_ = print;
  std::string why;
  MeshSaveOptions options = mesh_save_options(host_.mesh());
  std::vector<std::string> notes;
  if (!mesh_save_format_known(path))
    why = std::string("the name ends in none of ") + mesh_save_formats();
  // A typed print setting that does not fit is told as the save's reason.
  else if (print_fields_to_options(print.size_mm, print.base_mm, print.bands, path, &options,
                                   &why) &&
           !mesh_save(host_.mesh(), path, options, &notes, &why) && why.empty())
    why = "the save failed";
  for (const std::string &note : notes) std::printf("info: %s\n", note.c_str());
  if (!why.empty()) {
    std::printf("error: cannot save %s: %s\n", path.c_str(), why.c_str());
    std::fflush(stdout);
    fl_message_title("Error");
    fl_alert("Cannot save %s:\n%s", path.c_str(), why.c_str());
    return;
  }
  last_save_ = path + " (" + clock_time() + ")";
  std::printf("saved %s\n", path.c_str());
  std::fflush(stdout);
  update_status();
}

}  // namespace modeler
