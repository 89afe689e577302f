#include "modeler/window/panel_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modeler/services/panel_dump.h"
#include "modeler/services/rasters.h"
#include "modeler/services/value_text.h"
#include "modeler/window/field_text.h"
#include "modeler/window/modal_answer.h"
#include "modeler/window/path_dialog.h"

namespace modeler {

namespace {

constexpr int kFontSize = 10;
// A field's frame starts this far inside its control's box, so that a row text the module
// ends at the control's left edge does not touch the field.
constexpr int kFieldInset = 3;
// The font FLTK's Helvetica would become here is wider than the panel's layout allows for:
// the module places its texts by the widths the host measures, so one packaged font both
// measures and draws every text of a panel.
constexpr const char *kFontName = " DejaVu Sans Condensed";

Fl_Font panel_font() {
  static bool named = false;
  if (!named) {
    Fl::set_font(FL_FREE_FONT, kFontName);
    named = true;
  }
  return FL_FREE_FONT;
}

// The width a field of this class leaves its text: its frame and the input's own margins.
int text_room(const Fl_Widget &field) {
  return field.w() - Fl::box_dw(field.box()) - 6;
}

/* ---- The panel's own picture: image, painted texts, mouse ---------------------------------- */

class PanelView : public Fl_Widget {
 public:
  PanelView(Panel &panel, int w, int h) : Fl_Widget(0, 0, w, h), panel_(panel) {}

  void draw() override {
    // The panel's own background round its image, which a bare panel's window outgrows.
    uint8_t bg[3];
    background_rgb(bg);
    fl_rectf(x(), y(), w(), h(), bg[0], bg[1], bg[2]);
    if (panel_.image_w > 0 && panel_.image_h > 0 &&
        panel_.image.size() >= static_cast<size_t>(panel_.image_w) * panel_.image_h * 3) {
      fl_draw_image(panel_.image.data(), x(), y(), panel_.image_w, panel_.image_h, 3,
                    panel_.image_w * 3);
    }
    fl_font(panel_font(), kFontSize);
    // The module gives the top of each text.
    const int baseline = fl_height() - fl_descent();
    for (const PaintedText &t : panel_.texts) {
      uint8_t rgb[3];
      palette_rgb(t.color, rgb);
      fl_color(fl_rgb_color(rgb[0], rgb[1], rgb[2]));
      fl_draw(t.text.c_str(), x() + t.x, y() + t.y + baseline);
    }
  }

  int handle(int event) override {
    int kind;
    switch (event) {
      case FL_PUSH:
        kind = 0;
        break;
      case FL_DRAG:
        kind = 1;
        break;
      case FL_RELEASE:
        kind = 2;
        break;
      case FL_FOCUS:
      case FL_UNFOCUS:
        return 1;
      default:
        return Fl_Widget::handle(event);
    }
    // Taking the focus makes a field that was being typed into hand its text in first, so that
    // the module reads it before the mouse changes the area.
    if (kind == 0) take_focus();
    const int state = Fl::event_state();
    int q = 0;
    if (state & FL_CTRL) q |= IQ_CTRL;
    if (state & FL_SHIFT) q |= IQ_SHIFT;
    if (state & FL_ALT) q |= IQ_ALT;
    if (kind == 1) {
      if (state & FL_BUTTON1) q |= MOUSE_LEFT;
      if (state & (FL_BUTTON2 | FL_BUTTON3)) q |= MOUSE_OTHER;
    } else {
      q |= Fl::event_button() == FL_LEFT_MOUSE ? MOUSE_LEFT : MOUSE_OTHER;
    }
    if (on_mouse) on_mouse(kind, q, Fl::event_x() - x(), Fl::event_y() - y());
    return 1;  // so that drags and the release come here too
  }

  std::function<void(int, int, int, int)> on_mouse;

 private:
  Panel &panel_;
};

/* ---- One window per open panel -------------------------------------------------------------- */

class PanelWindow {
 public:
  explicit PanelWindow(Panel &panel);
  ~PanelWindow();
  int run();
  // The picture lies under every widget: repainting it means repainting them too.
  void changed() { window_->redraw(); }

 private:
  struct Binding {
    Control *control;
    Fl_Widget *widget;                     // the value widget (input, choice, group, button)
    Fl_Widget *browse;                     // a directory field's folder button
    std::vector<Fl_Round_Button *> items;  // a choice's buttons
  };

  void build_control(Control &c);
  void sync();
  // After any input: the module may have closed the panel or changed any control.
  void after_input();
  void type(Control &c, const std::string &text, Fl_Widget *from);
  static void cb_input(Fl_Widget *w, void *data);

  Panel &panel_;
  std::unique_ptr<Fl_Double_Window> window_;
  PanelView *view_ = nullptr;
  std::vector<Binding> bindings_;
  ModalAnswer answer_;
};

std::map<const Panel *, PanelWindow *> g_open;

PanelWindow::PanelWindow(Panel &panel) : panel_(panel) {
  const bool bare = panel.controls.empty() && panel.draw == nullptr;
  // A bare panel (the abort question) says what it wants in its title.
  const int w = bare ? std::max(panel.w, 420) : std::max(panel.w, 160);
  const int h = bare ? std::max(panel.h, 60) : std::max(panel.h, 20);
  window_ = std::make_unique<Fl_Double_Window>(w, h + kButtonStrip);
  window_->copy_label(panel.title.c_str());
  uint8_t bg[3];
  background_rgb(bg);
  window_->color(fl_rgb_color(bg[0], bg[1], bg[2]));
  window_->begin();
  view_ = new PanelView(panel, w, h);
  view_->on_mouse = [this](int kind, int q, int x, int y) {
    if (panel_mouse(panel_, kind, q, x, y)) after_input();
  };
  if (bare) {
    auto *text = new Fl_Box(10, 10, w - 20, h - 20);
    text->copy_label(panel.title.c_str());
    text->align(FL_ALIGN_WRAP | FL_ALIGN_INSIDE);
  }
  for (auto &c : panel.controls) build_control(*c);

  answer_.add_buttons(w, h + 8, panel.open_flags & PANF_CANCEL);
  window_->end();
  answer_.close_on(*window_);
  g_open[&panel_] = this;
}

PanelWindow::~PanelWindow() {
  g_open.erase(&panel_);
  window_->hide();
}

void PanelWindow::cb_input(Fl_Widget *w, void *data) {
  auto *self = static_cast<PanelWindow *>(data);
  for (Binding &b : self->bindings_) {
    if (b.widget != w) continue;
    self->type(*b.control, static_cast<Fl_Input *>(w)->value(), w);
    return;
  }
}

void PanelWindow::type(Control &c, const std::string &text, Fl_Widget *from) {
  std::string why;
  if (!control_type(c, text, &why)) fl_beep();
  (void)from;
  after_input();
}

void PanelWindow::build_control(Control &c) {
  const int x = c.x, y = c.y;
  Binding b{&c, nullptr, nullptr, {}};
  // A button shows its label on itself; any other control left of its field.
  const bool side_label = !c.label.empty() && c.kind != ControlKind::button;
  if (side_label) {
    auto *label = new Fl_Box(x, y, panel_text_width(c.label.c_str()) + 4, 20);
    label->copy_label(c.label.c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    label->labelfont(panel_font());
    label->labelsize(kFontSize);
  }
  const int lw = side_label ? panel_text_width(c.label.c_str()) + 4 : 0;
  const int fx = x + lw + kFieldInset, fw = std::max(c.w - lw - kFieldInset, 10);

  switch (c.kind) {
    case ControlKind::number:
    case ControlKind::floating: {
      Fl_Input *in = c.kind == ControlKind::number
                         ? static_cast<Fl_Input *>(new Fl_Int_Input(fx, y, fw, 20))
                         : new Fl_Float_Input(fx, y, fw, 20);
      in->textfont(panel_font());
      in->textsize(kFontSize);
      in->when(FL_WHEN_ENTER_KEY | FL_WHEN_RELEASE);
      in->callback(cb_input, this);
      b.widget = in;
      break;
    }
    case ControlKind::dir: {
      auto *in = new Fl_Input(fx, y, fw - 20, 20);
      in->textfont(panel_font());
      in->textsize(kFontSize);
      in->when(FL_WHEN_ENTER_KEY | FL_WHEN_RELEASE);
      in->callback(cb_input, this);
      auto *browse = new Fl_Button(fx + fw - 20, y, 20, 20, "...");
      browse->callback(
          [](Fl_Widget *w, void *d) {
            auto *self = static_cast<PanelWindow *>(d);
            for (Binding &k : self->bindings_) {
              if (k.browse != w) continue;
              std::string dir;
              if (ask_path("Choose a folder", PathKind::folder, k.control->text_value, nullptr,
                           &dir))
                self->type(*k.control, dir, k.widget);
              return;
            }
          },
          this);
      b.browse = browse;
      b.widget = in;
      break;
    }
    case ControlKind::popup: {
      auto *choice = new Fl_Choice(fx, y, fw, 20);
      choice->textfont(panel_font());
      choice->textsize(kFontSize);
      for (const std::string &item : c.items) {
        // Menu texts give '/', '&', '_' and '\\' meanings of their own: the item is shown as it
        // is.
        std::string text;
        for (char ch : item) {
          if (ch == '/' || ch == '&' || ch == '_' || ch == '\\') text += '\\';
          text += ch;
        }
        choice->add(text.c_str());
      }
      choice->callback(
          [](Fl_Widget *w, void *d) {
            auto *self = static_cast<PanelWindow *>(d);
            for (Binding &k : self->bindings_)
              if (k.widget == w)
                self->type(*k.control, std::to_string(static_cast<Fl_Choice *>(w)->value()), w);
          },
          this);
      b.widget = choice;
      break;
    }
    case ControlKind::choice: {
      auto *group = new Fl_Group(fx, y, fw, c.h);
      int ix = fx, iy = y;
      for (size_t i = 0; i < c.items.size(); i++) {
        const int iw = panel_text_width(c.items[i].c_str()) + 16;
        auto *item = new Fl_Round_Button(ix, iy, c.vertical ? fw : iw, 20);
        item->copy_label(c.items[i].c_str());
        item->labelfont(panel_font());
        item->labelsize(kFontSize);
        item->type(FL_RADIO_BUTTON);
        item->callback(
            [](Fl_Widget *w, void *d) {
              auto *self = static_cast<PanelWindow *>(d);
              for (Binding &k : self->bindings_)
                for (size_t n = 0; n < k.items.size(); n++)
                  if (k.items[n] == w) {
                    self->type(*k.control, std::to_string(n), w);
                    return;
                  }
            },
            this);
        b.items.push_back(item);
        if (c.vertical)
          iy += 20;
        else
          ix += iw;
      }
      group->end();
      b.widget = group;
      break;
    }
    case ControlKind::button: {
      auto *button = new Fl_Button(x, y, c.w, 20);
      button->copy_label(c.label.c_str());
      button->labelfont(panel_font());
      button->labelsize(kFontSize);
      button->callback(
          [](Fl_Widget *w, void *d) {
            auto *self = static_cast<PanelWindow *>(d);
            for (Binding &k : self->bindings_)
              if (k.widget == w) {
                control_press(*k.control);
                self->after_input();
                return;
              }
          },
          this);
      b.widget = button;
      break;
    }
    case ControlKind::canvas:
      return;  // the module draws it into the panel's image
  }
  bindings_.push_back(b);
}

void PanelWindow::sync() {
  for (Binding &b : bindings_) {
    Control &c = *b.control;
    switch (c.kind) {
      case ControlKind::number:
        static_cast<Fl_Input *>(b.widget)->value(std::to_string(c.int_value).c_str());
        break;
      case ControlKind::floating: {
        auto *in = static_cast<Fl_Input *>(b.widget);
        const std::string text =
            number_that_fits(c.float_value, text_room(*in),
                             [](const std::string &t) { return panel_text_width(t.c_str()); });
        in->value(text.c_str());
        break;
      }
      case ControlKind::dir:
        static_cast<Fl_Input *>(b.widget)->value(c.text_value.c_str());
        break;
      case ControlKind::popup: {
        auto *choice = static_cast<Fl_Choice *>(b.widget);
        if (c.int_value >= 0 && c.int_value < choice->size() - 1) choice->value(c.int_value);
        break;
      }
      case ControlKind::choice:
        for (size_t n = 0; n < b.items.size(); n++)
          b.items[n]->value(static_cast<int>(n) == c.int_value ? 1 : 0);
        break;
      case ControlKind::button:
      case ControlKind::canvas:
        break;
    }
    for (Fl_Widget *w : {b.widget, b.browse}) {
      if (w == nullptr) continue;
      if (c.ghosted)
        w->deactivate();
      else
        w->activate();
    }
  }
  window_->redraw();
}

void PanelWindow::after_input() {
  if (!panel_alive(&panel_)) {
    answer_.finish(0);
    return;
  }
  sync();
}

int PanelWindow::run() {
  panel_draw(panel_);
  sync();
  return answer_.wait(*window_);
}

}  // namespace

int panel_text_width(const char *text) {
  fl_font(panel_font(), kFontSize);
  return static_cast<int>(fl_width(text) + 0.5);
}

int run_panel_window(Panel &panel) {
  int result;
  {
    PanelWindow window(panel);
    result = window.run();
  }
  if (panel_alive(&panel)) dump_closed_panel(stdout, panel, result);
  return result;
}

void panel_window_changed(Panel &panel) {
  auto it = g_open.find(&panel);
  if (it != g_open.end()) it->second->changed();
}

}  // namespace modeler
