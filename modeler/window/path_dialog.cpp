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
              const char *patterns, std::string *path, PrintFields *print) {
  Dialog d;
  d.kind = kind;
  d.title = title;
  d.patterns = patterns != nullptr ? patterns : "*";
  const int row = print != nullptr ? 35 : 0;  // the print settings' row, when asked for
  Fl_Double_Window window(560, 105 + row);
  window.copy_label(title.c_str());
  auto *prompt = new Fl_Box(10, 8, 540, 20,
                            kind == PathKind::folder ? "Folder (type a full path or browse):"
                                                     : "File (type a full path or browse):");
  prompt->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  d.field = new Fl_Input(10, 30, 450, 25);
  d.field->value(start.c_str());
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
        if (chosen != nullptr) dialog->field->value(chosen);
      },
      &d);
  Fl_Input *print_fields[3] = {nullptr, nullptr, nullptr};
  if (print != nullptr) {
    const char *labels[3] = {"Print size (mm)", "Base (mm)", "Bands"};
    const std::string *values[3] = {&print->size_mm, &print->base_mm, &print->bands};
    const int x[3] = {115, 280, 400}, w[3] = {70, 60, 45};
    for (int i = 0; i < 3; i++) {
      print_fields[i] = new Fl_Input(x[i], 65, w[i], 25, labels[i]);
      print_fields[i]->value(values[i]->c_str());
      print_fields[i]->when(FL_WHEN_ENTER_KEY_ALWAYS);
      print_fields[i]->callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 1; },
                                &d);
    }
    auto *hint = new Fl_Box(450, 65, 100, 25, ".stl / .3mf");
    hint->labelsize(11);
    hint->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  }
  auto *ok = new Fl_Button(370, 70 + row, 85, 25, kind == PathKind::folder ? "Choose" : "Save");
  ok->callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 1; }, &d);
  auto *cancel = new Fl_Button(465, 70 + row, 85, 25, "Cancel");
  cancel->callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 0; }, &d);
  window.end();
  window.callback([](Fl_Widget *, void *p) { static_cast<Dialog *>(p)->answer = 0; }, &d);
  window.set_modal();
  window.show();
  d.field->take_focus();
  // The whole start text is selected, so that typing replaces it.
  d.field->position(0, d.field->size());
  while (d.answer < 0) {
    if (!window.shown())
      d.answer = 0;
    else
      Fl::wait();
  }
  window.hide();
  if (d.answer != 1 || d.field->value()[0] == '\0') return false;
  *path = d.field->value();
  if (print != nullptr) {
    print->size_mm = print_fields[0]->value();
    print->base_mm = print_fields[1]->value();
    print->bands = print_fields[2]->value();
  }
  return true;
}

}  // namespace modeler
