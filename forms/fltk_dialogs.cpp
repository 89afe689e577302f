// Message boxes, the save dialog and the folder browser in real windows.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "forms/fltk_backend.h"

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

bool FltkBackend::SaveDialog(TSaveDialog &dialog, std::string &file_name) {
  std::string title = dialog.Title.empty() ? "Save As" : dialog.Title;
  std::string start = dialog.InitialDir.empty() ? "." : dialog.InitialDir;
  Fl_File_Chooser chooser(start.c_str(), FltkFilter(dialog.Filter).c_str(), Fl_File_Chooser::CREATE,
                          title.c_str());
  // The chooser reads a relative name against the process's folder, not its own.
  if (!dialog.FileName.empty()) chooser.value(dialog.Complete(dialog.FileName).c_str());
  chooser.show();
  while (chooser.shown()) Fl::wait();
  if (chooser.count() < 1 || chooser.value() == nullptr) return false;
  file_name = chooser.value();
  return !file_name.empty();
}

namespace {
struct FolderWatch {
  TFolderBrowser *browser;
  Fl_File_Chooser *chooser;
  std::string label;
};

void on_folder_change(Fl_File_Chooser *chooser, void *data) {
  auto *watch = static_cast<FolderWatch *>(data);
  const char *value = chooser->value();
  if (value == nullptr) return;
  watch->browser->Notify(BFFM_SELCHANGED, value);
  // The chooser has no status line; its title carries the status text.
  watch->label = watch->browser->Title + "  " + watch->browser->StatusLine();
  chooser->label(watch->label.c_str());
}
}  // namespace

bool FltkBackend::BrowseFolder(TFolderBrowser &browser, std::string &folder) {
  browser.Notify(BFFM_INITIALIZED, std::string());
  std::string start = browser.Selection().empty() ? "/" : browser.Selection();
  Fl_File_Chooser chooser(start.c_str(), "*", Fl_File_Chooser::DIRECTORY, browser.Title.c_str());
  FolderWatch watch{&browser, &chooser, browser.Title};
  chooser.callback(on_folder_change, &watch);
  chooser.show();
  while (chooser.shown()) Fl::wait();
  if (chooser.count() < 1 || chooser.value() == nullptr) return false;
  folder = chooser.value();
  return !folder.empty();
}

}  // namespace forms
