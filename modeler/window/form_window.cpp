/*
 * Shows a form panel as a modal FLTK window and prints its values when the window closes. The
 * constructor lays out one row per control, and run fills the widgets and waits for an answer. An
 * edit travels from a widget callback through row_of and type to xcontrol_type, which checks it
 * and runs the module's handler; sync then copies the panel's values back into the widgets. The
 * panel is the single store, so edits take effect at once and Cancel does not undo them here.
 */
#include "modeler/window/form_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "modeler/services/value_text.h"
#include "modeler/window/modal_answer.h"
#include "modeler/window/path_dialog.h"

namespace modeler {

namespace {

constexpr int kRow = 26;      // height of one control's row
constexpr int kLabelW = 170;  // labels, right-aligned, end here
constexpr int kFieldW = 260;  // value widgets
// 170 + 260 + 40 = 470 pixels; fields start at kLabelW + 20, which leaves 20 to the right of the
// widest one.
constexpr int kWidth = kLabelW + kFieldW + 40;
constexpr int kGroupHead = 22;  // room for a group's label above its first row
constexpr int kFontSize = 12;

bool enabled(const XPanel &panel, const XControl &c) {
  return xcontrol_enabled(panel, c);
}

// Holds a reference to the panel and pointers to its controls, so the panel must outlive the
// window and its control list must not grow or shrink meanwhile.
class FormWindow {
 public:
  explicit FormWindow(XPanel &panel);
  int run();

 private:
  // The widgets belong to the FLTK window, which deletes its children; these pointers only find
  // them again. A button's row has no label, and browse is set for file names alone.
  struct Row {
    const XControl *control;
    Fl_Widget *label = nullptr;
    Fl_Widget *field = nullptr;   // input, check button, swatch or button
    Fl_Widget *browse = nullptr;  // a file name's chooser
  };

  void add_row(const XControl &c, int y);
  void sync();
  void type(const XControl &c, const std::string &text);
  Row *row_of(Fl_Widget *w);

  XPanel &panel_;
  std::unique_ptr<Fl_Double_Window> window_;
  std::vector<Row> rows_;
  ModalAnswer answer_;
};

std::string label_of(const XControl &c) {
  return c.label;
}

FormWindow::FormWindow(XPanel &panel) : panel_(panel) {
  /* --- Which controls go where: the groups in order, then the rest --- */
  std::vector<std::pair<const XGroup *, std::vector<const XControl *>>> sections;
  // Ids that already have a row. A control named by two groups appears in the first one, and later
  // mentions are skipped.
  std::set<unsigned> placed;
  auto control = [&](unsigned id) -> const XControl * {
    for (const XControl &c : panel.controls)
      if (c.cid == id) return &c;
    return nullptr;
  };
  for (const XGroup &g : panel.groups) {
    std::vector<const XControl *> members;
    // Ids that match no control are dropped. The section is added even if nothing is left, so an
    // empty group still gets its frame.
    for (unsigned id : g.members)
      if (const XControl *c = control(id); c != nullptr && placed.insert(id).second)
        members.push_back(c);
    sections.push_back({&g, members});
  }
  std::vector<const XControl *> rest;
  for (const XControl &c : panel.controls)
    if (placed.insert(c.cid).second) rest.push_back(&c);
  if (!rest.empty()) sections.push_back({nullptr, rest});

  int height = 10;
  // Must add up to the same distance as the y steps below. A group of three rows takes 22 + 10 +
  // 78 + 10 = 120 here, and 26 + 78 + 16 = 120 there; a section without a group takes its rows
  // plus 10 in both.
  for (auto &s : sections)
    height += (s.first ? kGroupHead + 10 : 0) + kRow * static_cast<int>(s.second.size()) + 10;
  height += 45;

  window_ = std::make_unique<Fl_Double_Window>(kWidth, height);
  // copy_label makes FLTK keep its own copy of the text, where plain label would keep just the
  // pointer.
  window_->copy_label(panel.title.empty() ? "Options" : panel.title.c_str());
  // From here until end, newly built widgets become children of this window, which is how
  // add_row's widgets get into it.
  window_->begin();
  int y = 10;
  for (auto &s : sections) {
    const int rows = static_cast<int>(s.second.size());
    if (s.first != nullptr) {
      auto *frame = new Fl_Group(10, y + kGroupHead - 6, kWidth - 20, rows * kRow + 16);
      frame->box(FL_ENGRAVED_FRAME);
      frame->copy_label(s.first->label.c_str());
      frame->align(FL_ALIGN_TOP_LEFT);
      frame->labelsize(kFontSize);
      frame->labelfont(FL_HELVETICA_BOLD);
      // An Fl_Group makes itself current when built. Without this call the rows would land inside
      // the frame instead of beside it in the window.
      frame->end();
      y += kGroupHead + 4;
    }
    for (const XControl *c : s.second) {
      add_row(*c, y);
      y += kRow;
    }
    y += s.first ? 16 : 10;
  }
  answer_.add_buttons(kWidth, height - 35, true);
  window_->end();
  answer_.close_on(*window_);
}

FormWindow::Row *FormWindow::row_of(Fl_Widget *w) {
  for (Row &r : rows_)
    if (r.field == w || r.browse == w) return &r;
  return nullptr;
}

// sync runs on failure too: after the beep it puts the stored value back over the refused text. On
// success it shows whatever the change handler altered in other rows.
void FormWindow::type(const XControl &c, const std::string &text) {
  std::string why;
  if (!xcontrol_type(panel_, c, text, &why)) fl_beep();
  sync();
}

void FormWindow::add_row(const XControl &c, int y) {
  Row row{&c};
  const int fx = kLabelW + 20;
  if (c.kind != XControlKind::button) {
    auto *label = new Fl_Box(20, y, kLabelW - 8, 22);
    label->copy_label(label_of(c).c_str());
    label->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    label->labelsize(kFontSize);
    row.label = label;
  }
  // FLTK takes a plain function and one pointer, so the lambda captures nothing and gets the
  // window through d. The row is looked up by widget on each call, because a pointer into rows_
  // would dangle once the vector grew.
  auto on_input = [](Fl_Widget *w, void *d) {
    auto *self = static_cast<FormWindow *>(d);
    if (Row *r = self->row_of(w)) self->type(*r->control, static_cast<Fl_Input *>(w)->value());
  };
  switch (c.kind) {
    case XControlKind::boolean: {
      auto *check = new Fl_Check_Button(fx, y, 24, 22);
      check->callback(
          [](Fl_Widget *w, void *d) {
            auto *self = static_cast<FormWindow *>(d);
            if (Row *r = self->row_of(w))
              self->type(*r->control, static_cast<Fl_Check_Button *>(w)->value() ? "1" : "0");
          },
          this);
      row.field = check;
      break;
    }
    case XControlKind::integer:
    case XControlKind::floating:
    case XControlKind::string:
    case XControlKind::file_name: {
      const bool file = c.kind == XControlKind::file_name;
      Fl_Input *in;
      // The integer and float inputs restrict what can be typed, but range and completeness are
      // still checked by xcontrol_type.
      if (c.kind == XControlKind::integer)
        in = new Fl_Int_Input(fx, y, 100, 22);
      else if (c.kind == XControlKind::floating)
        in = new Fl_Float_Input(fx, y, 100, 22);
      else
        in = new Fl_Input(fx, y, file ? kFieldW - 24 : kFieldW, 22);
      in->textsize(kFontSize);
      // Reports on Enter or when the field loses focus, not on each key, so a half-typed number
      // such as "-" is not refused midway.
      in->when(FL_WHEN_ENTER_KEY | FL_WHEN_RELEASE);
      in->callback(on_input, this);
      row.field = in;
      // The field gives up 24 pixels for the chooser: it ends at fx + 236, and the button fills fx
      // + 238 to fx + 260, in line with the full-width fields.
      if (file) {
        auto *browse = new Fl_Button(fx + kFieldW - 22, y, 22, 22, "...");
        browse->callback(
            [](Fl_Widget *w, void *d) {
              auto *self = static_cast<FormWindow *>(d);
              Row *r = self->row_of(w);
              if (r == nullptr) return;
              const std::string now = self->panel_.values[r->control->cid].s;
              std::string path;
              // A false answer leaves the value untouched and runs no handler.
              if (ask_path(r->control->label, PathKind::save_file, now, "All files (*)", &path))
                self->type(*r->control, path);
            },
            this);
        row.browse = browse;
      }
      break;
    }
    case XControlKind::color: {
      auto *swatch = new Fl_Button(fx, y, 60, 22);
      swatch->box(FL_DOWN_BOX);
      swatch->callback(
          [](Fl_Widget *w, void *d) {
            auto *self = static_cast<FormWindow *>(d);
            Row *r = self->row_of(w);
            if (r == nullptr) return;
            const XValue &v = self->panel_.values[r->control->cid];
            double rgb[3] = {v.c[0], v.c[1], v.c[2]};
            // The chooser works in 0 to 1. The clamp touches a local copy, so cancelling keeps a
            // stored value outside that range.
            for (double &k : rgb) k = std::clamp(k, 0.0, 1.0);
            if (!fl_color_chooser(r->control->label.c_str(), rgb[0], rgb[1], rgb[2], 1)) return;
            // Sent as text so that a picked colour passes the same checks and handler as other
            // input. format_float's text reads back as the same double, so nothing is lost on the
            // way.
            self->type(*r->control, format_float(rgb[0]) + " " + format_float(rgb[1]) + " " +
                                        format_float(rgb[2]));
          },
          this);
      row.field = swatch;
      break;
    }
    case XControlKind::button: {
      auto *button = new Fl_Button(fx, y, 120, 22);
      button->copy_label(c.label.c_str());
      button->labelsize(kFontSize);
      button->callback(
          [](Fl_Widget *w, void *d) {
            auto *self = static_cast<FormWindow *>(d);
            if (Row *r = self->row_of(w)) {
              xcontrol_press(self->panel_, *r->control);
              // A click handler may set values anywhere in the panel, so every row is refreshed.
              self->sync();
            }
          },
          this);
      row.field = button;
      break;
    }
    case XControlKind::unknown: {
      auto *unknown = new Fl_Box(fx, y, kFieldW, 22, "(not shown)");
      unknown->labelsize(kFontSize);
      row.field = unknown;
      break;
    }
  }
  rows_.push_back(row);
}

// Sets widgets from the panel, one way. FLTK's value setters do not run callbacks, so this cannot
// start another edit. The casts rely on add_row having chosen each widget by the same kind.
void FormWindow::sync() {
  for (Row &r : rows_) {
    const XControl &c = *r.control;
    auto it = panel_.values.find(c.cid);
    if (it != panel_.values.end()) {
      const XValue &v = it->second;
      switch (c.kind) {
        case XControlKind::boolean:
          static_cast<Fl_Check_Button *>(r.field)->value(v.i != 0);
          break;
        case XControlKind::integer:
          static_cast<Fl_Input *>(r.field)->value(std::to_string(v.i).c_str());
          break;
        case XControlKind::floating:
          static_cast<Fl_Input *>(r.field)->value(format_float(v.f).c_str());
          break;
        case XControlKind::string:
        case XControlKind::file_name:
          static_cast<Fl_Input *>(r.field)->value(v.s.c_str());
          break;
        case XControlKind::color: {
          uchar rgb[3];
          for (int k = 0; k < 3; k++)
            rgb[k] = static_cast<uchar>(std::clamp(v.c[k], 0.0, 1.0) * 255.0 + 0.5);
          r.field->color(fl_rgb_color(rgb[0], rgb[1], rgb[2]));
          // color changes the stored colour without repainting the widget.
          r.field->redraw();
          break;
        }
        case XControlKind::button:
        case XControlKind::unknown:
          break;
      }
    }
    // Checked again on each sync, since a switch just changed may enable or disable other rows.
    const bool on = enabled(panel_, c);
    for (Fl_Widget *w : {r.label, r.field, r.browse}) {
      if (w == nullptr) continue;
      if (on)
        w->activate();
      else
        w->deactivate();
    }
  }
}

int FormWindow::run() {
  // The widgets are built empty, so they must be filled before the window waits.
  sync();
  const int result = answer_.wait(*window_);
  window_->hide();
  return result;
}

void print_form(const XPanel &panel, int result) {
  std::printf("form %s %s\n", quote(panel.title).c_str(), result ? "OK" : "Cancel");
  for (const XControl &c : panel.controls) {
    // Buttons hold no value. Other controls are printed even when disabled, with a mark.
    if (c.kind == XControlKind::button) continue;
    std::printf("%s = %s%s\n", quote(c.label).c_str(), xcontrol_value_text(panel, c).c_str(),
                xcontrol_enabled(panel, c) ? "" : " (disabled)");
  }
  // Pushes the lines out at once, even when the output is a buffered pipe.
  std::fflush(stdout);
}

}  // namespace

// Prints after Cancel as well, so the output shows the values the panel holds either way.
int run_form_window(XPanel &panel) {
  FormWindow window(panel);
  const int result = window.run();
  print_form(panel, result);
  return result;
}

}  // namespace modeler
