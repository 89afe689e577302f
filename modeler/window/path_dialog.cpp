// The host's path dialogs.
#include "modeler/window/path_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>

namespace modeler {

namespace {

// One instance lives on the stack of `ask_path` and each callback gets its address, so the widgets
// and the waiting loop share the answer through it. `answer` stays -1 while the dialog is open; 1
// accepts the field's text and 0 cancels. It is declared before the window, so it outlives the
// widgets that point at it.
struct Dialog {
  PathKind kind;
  std::string title;
  const char *patterns = nullptr;
  Fl_Input *field = nullptr;
  int answer = -1;
};

}  // namespace

bool ask_path(const std::string &title, PathKind kind, const std::string &start,
              const char *patterns, std::string *path) {
  Dialog d;
  d.kind = kind;
  d.title = title;
  d.patterns = patterns != nullptr ? patterns : "*";
  Fl_Double_Window window(560, 105);
  window.copy_label(title.c_str());
  auto *prompt = new Fl_Box(10, 8, 540, 20,
                            kind == PathKind::folder ? "Folder (type a full path or browse):"
                                                     : "File (type a full path or browse):");
  prompt->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  d.field = new Fl_Input(10, 30, 450, 25);
  d.field->value(start.c_str());
  // With plain `FL_WHEN_ENTER_KEY` Return does nothing on an unchanged text, and the suggested
  // start path could not be accepted by keyboard.
  d.field->when(FL_WHEN_ENTER_KEY_ALWAYS);
  d.field->callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 1; }, &d);
  auto *browse = new Fl_Button(470, 30, 80, 25, "Browse...");
  browse->callback(
      [](Fl_Widget *, void *p) {
        auto *dialog = static_cast<Dialog *>(p);
        const char *chosen = dialog->kind == PathKind::folder
                                 ? fl_dir_chooser(dialog->title.c_str(), dialog->field->value(), 0)
                                 : fl_file_chooser(dialog->title.c_str(), dialog->patterns,
                                                   dialog->field->value(), 0);
        // A cancelled chooser returns null and the typed text stays. A pick just fills the field:
        // the dialog goes on waiting for its own answer.
        if (chosen != nullptr) dialog->field->value(chosen);
      },
      &d);
  auto *ok = new Fl_Button(370, 70, 85, 25, kind == PathKind::folder ? "Choose" : "Save");
  ok->callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 1; }, &d);
  auto *cancel = new Fl_Button(465, 70, 85, 25, "Cancel");
  cancel->callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 0; }, &d);
  window.end();
  // This replaces FLTK's default window callback, which would hide the window and leave the answer
  // unset.
  window.callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 0; }, &d);
  window.set_modal();
  window.show();
  d.field->take_focus();
  // The whole start text is selected, so that typing replaces it.
  d.field->position(0, d.field->size());
  // A window hidden by other means counts as cancelled; otherwise the loop would wait for buttons
  // that can no longer be pressed.
  while (d.answer < 0) {
    if (!window.shown())
      d.answer = 0;
    else
      Fl::wait();
  }
  window.hide();
  // Accepting an empty field is treated like cancelling, so a true result means a non-empty
  // `*path`. The field can still be read after `hide`, because the window owns it until the
  // function returns.
  if (d.answer != 1 || d.field->value()[0] == '\0') return false;
  *path = d.field->value();
  return true;
}

}  // namespace modeler
