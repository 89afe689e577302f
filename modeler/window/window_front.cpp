#include "modeler/window/window_front.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "modeler/host_start.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/services/host.h"
#include "modeler/window/form_window.h"
#include "modeler/window/main_window.h"
#include "modeler/window/panel_window.h"

// FLTK's own, declared in FL/x.H, whose X11 macros would clash with the host's names.
void fl_open_display();

namespace modeler {

/* ---- The front ------------------------------------------------------------------------------ */

WindowFront::WindowFront() = default;
// Defined here, where Fl_Window is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
WindowFront::~WindowFront() = default;

int WindowFront::run_panel(Panel &panel) {
  return run_panel_window(panel);
}

int WindowFront::run_xpanel(XPanel &panel) {
  return run_form_window(panel);
}

void WindowFront::show_message(MessageKind kind, const char *line1, const char *line2) {
  std::string text = line1 != nullptr ? line1 : "";
  if (line2 != nullptr && line2[0] != '\0') text += std::string("\n") + line2;
  const char *title = kind == MessageKind::error     ? "Error"
                      : kind == MessageKind::warning ? "Warning"
                                                     : "Info";
  std::printf("%s: %s\n",
              kind == MessageKind::error     ? "error"
              : kind == MessageKind::warning ? "warning"
                                             : "info",
              text.c_str());
  // Flushed before the dialog blocks, so a terminal or pipe shows the message while the box is
  // still open.
  std::fflush(stdout);
  fl_message_title(title);
  if (kind == MessageKind::info)
    fl_message("%s", text.c_str());
  else
    fl_alert("%s", text.c_str());
}

void WindowFront::monitor_begin(const std::string &title, const std::string &caption,
                                unsigned int total) {
  // FLTK labels keep the pointer, not a copy, so the texts live in members and both labels are set
  // again after each assignment.
  monitor_title_ = title;
  monitor_label_ = caption;
  if (!monitor_window_) {
    monitor_window_ = std::make_unique<Fl_Window>(360, 90);
    monitor_window_->begin();
    // Widgets made between begin() and end() belong to the window, so these raw pointers are never
    // deleted here.
    monitor_caption_ = new Fl_Box(10, 10, 340, 25);
    monitor_bar_ = new Fl_Progress(10, 45, 340, 25);
    monitor_bar_->selection_color(FL_BLUE);
    monitor_window_->end();
  }
  monitor_window_->label(monitor_title_.c_str());
  monitor_caption_->label(monitor_label_.c_str());
  monitor_bar_->minimum(0.0f);
  // A total of 0 would leave the bar an empty range to divide by.
  monitor_bar_->maximum(total > 0 ? static_cast<float>(total) : 1.0f);
  monitor_bar_->value(0.0f);
  monitor_percent_ = 0;
  monitor_window_->show();
  // Lets FLTK draw now, without waiting for events; the caller goes on working and does not return
  // to an event loop between steps.
  Fl::check();
}

int WindowFront::monitor_step(unsigned int done, unsigned int total) {
  if (!monitor_window_) return 0;
  // A phase may step thousands of times: the window changes only with the whole percent.
  const unsigned long long percent = total > 0 ? 100ull * done / total : 0;
  // With a total of 5000, done 50 to 99 all give 1, so only the first of them redraws. A step with
  // done equal to total always passes.
  if (percent == monitor_percent_ && done != total) return 0;
  monitor_percent_ = percent;
  monitor_bar_->value(static_cast<float>(done));
  Fl::check();
  return 0;
}

void WindowFront::monitor_end() {
  // Hidden, not destroyed: the next monitor_begin() shows the same window again.
  if (monitor_window_) monitor_window_->hide();
  Fl::check();
}

bool WindowFront::key_down(int virtual_key) {
  // The real key state at this moment, not a queued press.
  if (virtual_key == 27) return Fl::get_key(FL_Escape) != 0;
  // Every code but 27 (Escape) reads as up.
  return false;
}

int WindowFront::text_width(const char *text) {
  return text != nullptr ? panel_text_width(text) : 0;
}

void WindowFront::panel_changed(Panel &panel) {
  panel_window_changed(panel);
}

int run_windowed(const HostOptions &options) {
  /* --- The module --- */
  HostStart start;
  if (!start_module(options, "modeler", &start)) return 1;
  const char *display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    std::fprintf(stderr, "modeler: no display to open windows on; use --batch SCRIPT\n");
    return 2;
  }
  fl_open_display();

  /* --- The host --- */
  WindowFront front;
  std::unique_ptr<Host> host = start_host(front, options);

  /* --- The window --- */
  MainWindow main(*start.module, *start.server, *host, options.server_name, options.save_path);
  main.run();

  /* --- The end --- */
  return main.save_at_quit();
}

}  // namespace modeler
