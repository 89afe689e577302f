// The host's main window.
#include "modeler/window/main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <ctime>
#include <functional>

#include "modeler/host_options.h"
#include "modeler/host_start.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/module_loader.h"
#include "modeler/services/host.h"
#include "modeler/window/path_dialog.h"
#include "modeler/window/preview_files.h"
#include "modeler/window/view_window.h"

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

// A comma goes in wherever the digits still to come are a multiple of three: in 1234567 before
// index 1 (six left) and index 4 (three left), giving 1,234,567. The test on i keeps 123456 from
// starting with a comma.
std::string with_thousands(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Comes back empty when localtime_r fails, since text starts as an empty string.
std::string clock_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string absolute_path(const std::string &path) {
  if (path.empty() || path[0] == '/') return path;
  return working_directory() + "/" + path;
}

// Shortens `line` until it is at most `width` pixels wide in the current font: first the
// paths in it lose their beginning ("…/meshes/terrain.obj" keeps the name), then, when that
// is not enough, the line loses its end. A line that fits is returned as it is.
std::string fit_line(std::string line, int width) {
  static const std::string kEllipsis = "\xe2\x80\xa6";
  const auto too_wide = [&] { return fl_width(line.c_str()) > width; };
  while (too_wide()) {
    // The longest path, without its ellipsis: a word holding a '/' after its first letter.
    std::size_t best = std::string::npos, best_len = 0;
    for (std::size_t at = 0; at < line.size();) {
      std::size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      std::size_t word = at;
      if (line.compare(word, kEllipsis.size(), kEllipsis) == 0) word += kEllipsis.size();
      const std::size_t slash = line.find('/', word + 1);
      if (slash != std::string::npos && slash < end && end - word > best_len) {
        best = word;
        best_len = end - word;
      }
      at = end + 1;
    }
    if (best != std::string::npos && best_len > 12) {
      // Drop the path's first character (a whole UTF-8 sequence) behind the ellipsis.
      std::size_t n = 1;
      while (best + n < line.size() && (static_cast<unsigned char>(line[best + n]) & 0xC0) == 0x80)
        n++;
      const std::size_t from =
          best >= kEllipsis.size() &&
                  line.compare(best - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0
              ? best - kEllipsis.size()
              : best;
      line.replace(from, best + n - from, kEllipsis);
      continue;
    }
    if (line.size() <= kEllipsis.size()) return line;
    std::size_t cut = line.size() - 1;
    if (line.size() >= kEllipsis.size() &&
        line.compare(line.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0)
      cut = line.size() - kEllipsis.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) cut--;
    line = line.substr(0, cut) + kEllipsis;
  }
  return line;
}

}  // namespace

// The status line, which fits its text to its width again whenever the window is resized.
class StatusBox : public Fl_Box {
 public:
  StatusBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  std::function<void()> on_resize;
  void resize(int x, int y, int w, int h) override {
    const bool wider = w != this->w();
    Fl_Box::resize(x, y, w, h);
    if (wider && on_resize) on_resize();
  }
};

MainWindow::MainWindow(Module &module, const LWServerRecord &server, Host &host,
                       const std::string &command_name, const std::string &save_path)
    : module_(module), server_(server), host_(host) {
  save_path_ = absolute_path(save_path);
  save_start_ = save_path_.empty() ? working_directory() + "/mesh.obj" : save_path_;
  // The print settings start as the command line gave them.
  const MeshSaveOptions given = mesh_save_options(host_.mesh());
  print_fields_.size_mm = typed(given.print_size_mm, given.print_size_mm > 0);
  print_fields_.base_mm = typed(given.base_mm, given.base_mm >= 0);
  print_fields_.bands = typed(given.bands, given.bands > 0);
  window_ = std::make_unique<Fl_Double_Window>(kWidth, kHeight, "Modeler");
  window_->begin();

  /* --- Commands; only the hint beside them grows with the window --- */
  auto *toolbar = new Fl_Group(0, 0, kWidth, kToolbar);
  run_button_ = new Fl_Button(10, 10, 120, 30);
  run_button_->copy_label(command_name.c_str());
  run_button_->callback([](Fl_Widget *, void *d) { static_cast<MainWindow *>(d)->run_command(); },
                        this);
  new_button_ = new Fl_Button(135, 10, 60, 30, "New");
  new_button_->tooltip("Empty the mesh: the next run starts a new terrain");
  new_button_->callback([](Fl_Widget *, void *d) { static_cast<MainWindow *>(d)->new_mesh(); },
                        this);
  save_button_ = new Fl_Button(200, 10, 100, 30, "Save...");
  save_button_->callback([](Fl_Widget *, void *d) { static_cast<MainWindow *>(d)->save(); }, this);
  auto *quit = new Fl_Button(305, 10, 90, 30, "Quit");
  quit->callback([](Fl_Widget *, void *d) { static_cast<Fl_Window *>(d)->do_callback(); },
                 window_.get());
  auto *hint = new Fl_Box(405, 5, kWidth - 410, 40,
                          "Drag: orbit   Shift/middle-drag: pan   Wheel: zoom\n"
                          "T top  O oblique  R reset view  W wireframe  E/Shift-E heights");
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
  status_ = new StatusBox(0, kHeight - kStatus, kWidth, kStatus);
  status_->box(FL_THIN_DOWN_BOX);
  status_->labelsize(12);
  status_->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  status_->on_resize = [this] { show_status(); };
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

  /* --- The preview maps the module will look for here --- */
  const std::vector<std::string> missing = missing_preview_files(working_directory());
  if (!missing.empty()) {
    missing_previews_ = "no preview map in " + working_directory() + ": " + join_names(missing);
    std::fprintf(stderr,
                 "modeler: %s is not in the working folder %s: the map canvas stays blank for "
                 "%s; start the host in the folder that holds %s\n",
                 join_names(missing).c_str(), working_directory().c_str(),
                 missing.size() == 1 ? "its data type" : "their data types",
                 missing.size() == 1 ? "it" : "them");
    std::fflush(stderr);
  }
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
  std::string mesh = "points " + with_thousands(s.points) + "   polygons " +
                     with_thousands(s.polygons) + "   surfaces ";
  if (s.surfaces.empty()) mesh += "none";
  for (std::size_t i = 0; i < s.surfaces.size(); i++)
    mesh += (i > 0 ? ", " : "") + s.surfaces[i].first;
  mesh += "   vertex maps ";
  if (s.vertex_maps.empty()) mesh += "none";
  for (std::size_t i = 0; i < s.vertex_maps.size(); i++)
    mesh += (i > 0 ? ", " : "") + s.vertex_maps[i];
  // Runs add to the mesh: say how many terrains it holds.
  if (runs_since_new_ > 0)
    mesh +=
        "   from " + std::to_string(runs_since_new_) + (runs_since_new_ == 1 ? " run" : " runs");
  const float x = view_->exaggeration();
  std::string look = "heights x" + std::to_string(static_cast<int>(x));
  if (view_->wireframe()) look += "   wireframe";
  if (!last_save_.empty()) look += "   saved " + last_save_ + " (" + last_save_time_ + ")";
  std::string text = mesh + "   ";
  if (!missing_previews_.empty()) text += missing_previews_ + "   ";
  text += look;
  status_lines_[0] = mesh;
  status_lines_[1] = look;
  status_lines_[2] = missing_previews_;
  if (text == status_text_) return;
  status_text_ = text;
  show_status();
  std::printf("status: %s\n", status_text_.c_str());
  std::fflush(stdout);
}

void MainWindow::show_status() {
  fl_font(status_->labelfont(), status_->labelsize());
  const int width = status_->w() - 12;
  std::string label;
  for (const std::string &line : status_lines_) {
    if (line.empty()) continue;
    if (!label.empty()) label += '\n';
    label += fit_line(line, width);
  }
  // FLTK reads '@' in a label as a symbol.
  std::string escaped;
  for (char c : label) escaped += c == '@' ? std::string("@@") : std::string(1, c);
  if (escaped == status_label_) return;
  status_label_ = escaped;
  status_->copy_label(status_label_.c_str());
  status_->redraw();
}

std::string MainWindow::run_texture() const {
  // The host records the texture a run reported writing, which the view then draws
  // through the TXUV map.
  return mesh_texture(host_.mesh());
}

void MainWindow::run_command() {
  if (running_) return;
  running_ = true;
  run_button_->deactivate();
  new_button_->deactivate();
  save_button_->deactivate();
  const std::size_t points_before = mesh_summary(host_.mesh()).points;
  const int rc =
      module_.activate(server_, LW_COMMAND_VERSION, host_.global_function(), host_.command());
  host_.end_activation();
  running_ = false;
  runs_++;
  const MeshSummary s = mesh_summary(host_.mesh());
  if (s.points > points_before) runs_since_new_++;
  std::printf("run %d: %zu points, %zu polygons\n", runs_, s.points, s.polygons);
  if (rc != 0) std::printf("run %d: the activation returned %d\n", runs_, rc);
  std::fflush(stdout);
  view_->set_texture(run_texture());
  view_->show_mesh(host_.mesh());
  update_status();
  run_button_->activate();
  new_button_->activate();
  save_button_->activate();
}

void MainWindow::new_mesh() {
  if (running_ || !mesh_clear(host_.mesh())) return;
  runs_since_new_ = 0;
  std::printf("new: the mesh is empty\n");
  std::fflush(stdout);
  view_->set_texture("");
  view_->show_mesh(host_.mesh());
  update_status();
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
  if (absolute_path(path) == save_path_) {
    save_path_revision_ = mesh_revision(host_.mesh());
    save_path_holds_mesh_ = true;
  }
  last_save_ = path;
  last_save_time_ = clock_time();
  std::printf("saved %s\n", path.c_str());
  std::fflush(stdout);
  update_status();
}

int MainWindow::save_at_quit() {
  if (save_path_.empty()) return 0;
  const MeshSummary s = mesh_summary(host_.mesh());
  if (s.points == 0) {
    std::printf("not saved: the mesh is empty; %s is left as it was\n", save_path_.c_str());
    std::fflush(stdout);
    return 0;
  }
  if (save_path_holds_mesh_ && save_path_revision_ == mesh_revision(host_.mesh())) {
    std::printf("not saved: %s already holds this mesh (saved at %s)\n", save_path_.c_str(),
                last_save_time_.c_str());
    std::fflush(stdout);
    return 0;
  }
  std::string why;
  if (!mesh_save(host_.mesh(), save_path_, &why)) {
    std::fprintf(stderr, "modeler: cannot save %s: %s\n", save_path_.c_str(), why.c_str());
    return 1;
  }
  std::printf("saved %s: %s points, %s polygons\n", save_path_.c_str(),
              with_thousands(s.points).c_str(), with_thousands(s.polygons).c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace modeler
