// Message boxes, the save dialog and the folder browser in real windows.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <functional>
#include <string>

#include "forms/fltk_backend.h"
#include "platform/paths.h"

namespace forms {

namespace {

/* ---- Message boxes ----------------------------------------------------------------------- */

struct BoxState {
  Fl_Window *window = nullptr;
  int result = mrCancel;
  int closed_result = mrCancel;
};

void on_ok(Fl_Widget *, void *data) {
  auto *state = static_cast<BoxState *>(data);
  state->result = mrOk;
  state->window->hide();
}

void on_cancel(Fl_Widget *, void *data) {
  auto *state = static_cast<BoxState *>(data);
  state->result = mrCancel;
  state->window->hide();
}

// Esc and the window's close button: Cancel when offered, OK otherwise.
void on_close(Fl_Widget *, void *data) {
  auto *state = static_cast<BoxState *>(data);
  state->result = state->closed_result;
  state->window->hide();
}

struct IconLook {
  const char *glyph;
  Fl_Color background;
};

bool icon_of(TMsgDlgType type, IconLook &look) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      look = {"!", fl_rgb_color(255, 204, 0)};
      return true;
    case TMsgDlgType::mtError:
      look = {"X", fl_rgb_color(204, 0, 0)};
      return true;
    case TMsgDlgType::mtInformation:
      look = {"i", fl_rgb_color(0, 64, 192)};
      return true;
    case TMsgDlgType::mtConfirmation:
      look = {"?", fl_rgb_color(0, 64, 192)};
      return true;
    case TMsgDlgType::mtCustom:
      break;
  }
  return false;
}

void center_on_screen(Fl_Window &window) {
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh);
  window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);
}

void run_modal(Fl_Window &window) {
  window.set_modal();
  center_on_screen(window);
  window.show();
  while (window.shown()) Fl::wait();
}

}  // namespace

int FltkBackend::MessageBox(const MessageRequest &request) {
  // A carriage return breaks the line, as it does in the original boxes.
  std::string text = request.text;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') continue;
    if (i + 1 < text.size() && text[i + 1] == '\n') {
      text.erase(i, 1);
    } else {
      text[i] = '\n';
    }
  }

  IconLook look{};
  const bool has_icon = icon_of(request.type, look);
  const bool has_cancel = (request.buttons & mbCancel) != 0;
  fl_font(FL_HELVETICA, 12);
  int text_w = 0, text_h = 0;
  fl_measure(text.c_str(), text_w, text_h, 0);
  const int left = has_icon ? 60 : 16;
  const int buttons_w = has_cancel ? 2 * 75 + 8 : 75;
  const int width = std::max(left + text_w + 16, buttons_w + 32);
  const int body_h = std::max(text_h, has_icon ? 32 : 0);
  const int height = 16 + body_h + 16 + 25 + 12;

  BoxState state;
  state.closed_result = has_cancel ? mrCancel : mrOk;
  Fl_Window window(width, height);
  window.copy_label(request.caption.c_str());
  state.window = &window;
  window.callback(on_close, &state);
  if (has_icon) {
    auto *icon = new Fl_Box(16, 16, 32, 32, look.glyph);
    icon->box(FL_OVAL_BOX);
    icon->color(look.background);
    icon->labelcolor(request.type == TMsgDlgType::mtWarning ? FL_BLACK : FL_WHITE);
    icon->labelfont(FL_HELVETICA_BOLD);
    icon->labelsize(20);
  }
  auto *message = new Fl_Box(left, 16, text_w, body_h);
  message->copy_label(text.c_str());
  message->labelsize(12);
  message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  int x = (width - buttons_w) / 2;
  const int y = height - 12 - 25;
  auto *ok = new Fl_Return_Button(x, y, 75, 25, "OK");
  ok->callback(on_ok, &state);
  if (has_cancel) {
    auto *cancel = new Fl_Button(x + 75 + 8, y, 75, 25, "Cancel");
    cancel->callback(on_cancel, &state);
  }
  window.end();
  run_modal(window);
  return state.result;
}

/* ---- File and folder choosers ------------------------------------------------------------ */

std::string FltkFilter(const std::string &filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string name = parts[i];
    size_t paren = name.find(" (");
    if (paren != std::string::npos) name.erase(paren);
    std::string pattern;
    if (parts[i + 1] == "*.*") {
      pattern = "*";
    } else {
      for (char c : parts[i + 1]) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
          pattern += c;
          continue;
        }
        char upper = static_cast<char>(c & ~0x20), lower = static_cast<char>(c | 0x20);
        pattern += std::string("[") + upper + lower + "]";
      }
    }
    if (!out.empty()) out += '\t';
    out += name + " (" + pattern + ")";
  }
  return out;
}

namespace {

// A file or folder dialog whose name field is the user's alone: what is typed there, a full
// path included, is what the dialog gives back (FLTK's own chooser rewrites the field at each
// separator typed). The list below shows the folder of the field's path; a click on an entry
// puts its path into the field, a double click on a folder opens it.
class PathDialog {
 public:
  PathDialog(const std::string &title, const std::string &start, const std::string &pattern,
             bool folders_only)
      : window_(460, 360), folders_only_(folders_only) {
    window_.copy_label(title.c_str());
    field_ = new Fl_Input(12, 28, 436, 25, folders_only ? "Folder:" : "File name:");
    field_->align(FL_ALIGN_TOP_LEFT);
    field_->when(FL_WHEN_CHANGED);
    field_->callback(on_typed, this);
    list_ = new Fl_File_Browser(12, 62, 436, 230);
    list_->type(FL_HOLD_BROWSER);
    list_->callback(on_list, this);
    if (folders_only) list_->filetype(Fl_File_Browser::DIRECTORIES);
    if (!pattern.empty()) list_->filter(pattern.c_str());
    status_ = new Fl_Box(12, 296, 436, 18);
    status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    auto *ok = new Fl_Return_Button(282, 322, 80, 26, "OK");
    ok->callback(on_ok, this);
    auto *cancel = new Fl_Button(368, 322, 80, 26, "Cancel");
    cancel->callback(on_cancel, this);
    window_.end();
    window_.callback(on_cancel, this);
    field_->value(start.c_str());
    Show(folder_of(start));
  }

  // Runs the dialog: true and the path when the user pressed OK with a path in the field.
  bool Run(std::string &path) {
    window_.set_modal();
    center_on_screen(window_);
    window_.show();
    Fl::focus(field_);
    // All of it selected: what the user types takes its place, a full path included.
    field_->position(field_->size(), 0);
    while (window_.shown()) Fl::wait();
    if (!accepted_) return false;
    path = Chosen();
    return !path.empty();
  }

  std::function<void(const std::string &)> on_selection;  // a folder browser's status text
  void SetStatus(const std::string &text) {
    status_text_ = text;
    status_->label(status_text_.c_str());
    status_->redraw();
  }

 private:
  static std::string folder_of(const std::string &path) {
    size_t cut = path.find_last_of(PLATFORM_SEP);
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  }

  void Show(const std::string &folder) {
    shown_ = folder.empty() ? std::string(".") : folder;
    if (shown_.back() != PLATFORM_SEP) shown_ += PLATFORM_SEP;
    list_->load(shown_.c_str());
  }

  // The field's text, a relative name read in the folder the list shows.
  std::string Chosen() const {
    std::string typed = field_->value();
    if (typed.empty()) return typed;
    if (typed[0] != PLATFORM_SEP) typed = shown_ + typed;
    if (folders_only_) {
      while (typed.size() > 1 && typed.back() == PLATFORM_SEP) typed.pop_back();
    }
    return typed;
  }

  static void on_typed(Fl_Widget *, void *data) {
    auto *self = static_cast<PathDialog *>(data);
    // A folder typed whole, up to its separator, is listed; the field stays as typed.
    std::string typed = self->field_->value();
    if (!typed.empty() && typed.back() == PLATFORM_SEP && fl_filename_isdir(typed.c_str()))
      self->Show(typed);
    if (self->on_selection) self->on_selection(self->Chosen());
  }

  static void on_list(Fl_Widget *, void *data) {
    auto *self = static_cast<PathDialog *>(data);
    int line = self->list_->value();
    if (line <= 0) return;
    std::string name = self->list_->text(line);
    std::string path = self->shown_ + name;
    if (Fl::event_clicks() > 0 && !name.empty() && name.back() == PLATFORM_SEP) {
      Fl::event_clicks(0);
      self->Show(path);
    }
    self->field_->value(path.c_str());
    if (self->on_selection) self->on_selection(self->Chosen());
  }

  static void on_ok(Fl_Widget *, void *data) {
    auto *self = static_cast<PathDialog *>(data);
    std::string chosen = self->Chosen();
    // A save dialog given a folder opens it, as a chooser does.
    if (!self->folders_only_ && !chosen.empty() && fl_filename_isdir(chosen.c_str())) {
      self->Show(chosen);
      self->field_->value("");
      return;
    }
    self->accepted_ = true;
    self->window_.hide();
  }

  static void on_cancel(Fl_Widget *, void *data) {
    auto *self = static_cast<PathDialog *>(data);
    self->accepted_ = false;
    self->window_.hide();
  }

  Fl_Window window_;
  Fl_Input *field_ = nullptr;
  Fl_File_Browser *list_ = nullptr;
  Fl_Box *status_ = nullptr;
  std::string shown_;
  std::string status_text_;
  bool folders_only_;
  bool accepted_ = false;
};

// The first pattern of a filter made by FltkFilter: "Preview Files ([Rr]...)\t...".
std::string first_pattern(const std::string &filter) {
  size_t open = filter.find(" (");
  size_t close = filter.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return std::string();
  return filter.substr(open + 2, close - open - 2);
}

}  // namespace

bool FltkBackend::SaveDialog(TSaveDialog &dialog, std::string &file_name) {
  std::string title = dialog.Title.empty() ? "Save As" : dialog.Title;
  std::string start = dialog.InitialDir.empty() ? std::string(".") : dialog.InitialDir;
  if (start.back() != PLATFORM_SEP) start += PLATFORM_SEP;
  // The dialog reads a relative name against the folder it shows, not the process's.
  if (!dialog.FileName.empty()) start = dialog.Complete(dialog.FileName);
  PathDialog chooser(title, start, first_pattern(FltkFilter(dialog.Filter)), false);
  return chooser.Run(file_name);
}

bool FltkBackend::BrowseFolder(TFolderBrowser &browser, std::string &folder) {
  browser.Notify(BFFM_INITIALIZED, std::string());
  std::string start =
      browser.Selection().empty() ? std::string(1, PLATFORM_SEP) : browser.Selection();
  if (start.back() != PLATFORM_SEP) start += PLATFORM_SEP;
  PathDialog chooser(browser.Title, start, std::string(), true);
  chooser.on_selection = [&browser, &chooser](const std::string &path) {
    browser.Notify(BFFM_SELCHANGED, path);
    chooser.SetStatus(browser.StatusLine());
  };
  return chooser.Run(folder);
}

}  // namespace forms
