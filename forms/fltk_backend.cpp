#include "forms/fltk_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace forms {

namespace {

constexpr int kFontSize = 12;
constexpr int kSmallestFontSize = 8;
// The forms' text font: DejaVu Sans (Debian's fonts-dejavu-core), a TrueType font that every
// machine draws and measures alike; set up by the backend.
constexpr Fl_Font kFont = FL_FREE_FONT;
// Captions of labels: the same family, condensed (fonts-dejavu-extra), since the forms' label
// boxes were laid out for a narrower font than ours and the plain face would have to shrink
// below what reads well to fit them.
constexpr Fl_Font kLabelFont = FL_FREE_FONT + 1;

// The largest size up to the forms' own at which text fits into room pixels. The forms keep
// their pixel boxes, which were laid out for a narrower font: a caption that does not fit is
// drawn smaller rather than cut off.
int fitted_size(const char *text, int room, Fl_Font font = kFont) {
  if (text == nullptr || *text == '\0') return kFontSize;
  for (int size = kFontSize; size > kSmallestFontSize; --size) {
    fl_font(font, size);
    int w = 0, h = 0;
    fl_measure(text, w, h, 0);
    if (w <= room && h <= std::max(room, size + 4)) return size;
  }
  return kSmallestFontSize;
}

// A widget whose caption is fitted into the room its box leaves for it, measured again at
// every repaint: what is measured is what is drawn.
template <class Widget>
class Fitted : public Widget {
 public:
  // margin: the pixels of the box the caption cannot use.
  explicit Fitted(int margin) : Widget(0, 0, 1, 1), margin_(margin) {}
  void draw() override {
    const int room = this->w() - margin_;
    if (this->label() != nullptr)
      this->labelsize(fitted_size(this->label(), room, this->labelfont()));
    Widget::draw();
  }

 private:
  int margin_;
};

void run_handler(const std::function<void()> &handler) {
  if (Application != nullptr) Application->HandleEvent(handler);
}

/* ---- Forms ------------------------------------------------------------------------------- */

class FormWindow : public Fl_Double_Window {
 public:
  FormWindow(TForm &form) : Fl_Double_Window(form.ClientWidth(), form.ClientHeight()), form_(form) {
    end();
    callback(on_close, this);
  }

 private:
  // Esc presses the cancel button; the window's close button asks the form to close, when
  // the form has one.
  static void on_close(Fl_Widget *, void *data) {
    auto *self = static_cast<FormWindow *>(data);
    TForm &form = self->form_;
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
      form.PressCancel();
      return;
    }
    if ((form.BorderIcons & biSystemMenu) != 0) run_handler([&form] { form.Close(); });
  }

  TForm &form_;
};

class FormPeer : public Peer {
 public:
  explicit FormPeer(TForm &form) : form_(form), window_(new FormWindow(form)) {
    window_->labelsize(kFontSize);
    if (form.FormStyle == TFormStyle::fsStayOnTop) window_->set_non_modal();
    Sync();
  }
  ~FormPeer() override { delete window_; }

  void Sync() override {
    if (caption_ != form_.Caption()) {
      caption_ = form_.Caption();
      window_->copy_label(caption_.c_str());
    }
    if (window_->w() != form_.ClientWidth() || window_->h() != form_.ClientHeight())
      window_->size(form_.ClientWidth(), form_.ClientHeight());
    if (form_.Visible() && !window_->shown()) {
      if (!placed_ && form_.Position == TPosition::poScreenCenter) {
        int sx, sy, sw, sh;
        Fl::screen_work_area(sx, sy, sw, sh);
        window_->position(sx + (sw - window_->w()) / 2, sy + (sh - window_->h()) / 2);
      }
      placed_ = true;
      // Painted before the caller goes on: a build that pumps only now and then would
      // otherwise show an empty frame until its first pump.
      window_->show();
      window_->wait_for_expose();
      Fl::flush();
    } else if (!form_.Visible() && window_->shown()) {
      window_->hide();
      Fl::flush();
    }
  }

  Fl_Window *Window() const { return window_; }

 private:
  TForm &form_;
  FormWindow *window_;
  std::string caption_;
  bool placed_ = false;
};

Fl_Window *window_of(TControl &control) {
  auto *peer = static_cast<FormPeer *>(control.Form()->GetPeer());
  return peer != nullptr ? peer->Window() : nullptr;
}

/* ---- Controls ---------------------------------------------------------------------------- */

// The common part: a widget in the form's window at the control's bounds, greyed when the
// control is disabled. The window owns the widget.
template <class Widget>
class WidgetPeer : public Peer {
 public:
  WidgetPeer(TControl &control, Widget *widget) : control_(control), widget_(widget) {
    widget_->labelfont(kFont);
    widget_->labelsize(kFontSize);
    if (Fl_Window *window = window_of(control)) window->add(widget_);
  }

  void Sync() override {
    if (widget_->x() != control_.Left() || widget_->y() != control_.Top() ||
        widget_->w() != control_.Width() || widget_->h() != control_.Height())
      widget_->resize(control_.Left(), control_.Top(), control_.Width(), control_.Height());
    if (caption_ != control_.Caption()) {
      caption_ = control_.Caption();
      SetLabel(caption_);
    }
    if (control_.Enabled() && !widget_->active()) widget_->activate();
    if (!control_.Enabled() && widget_->active()) widget_->deactivate();
    SyncMore();
    widget_->redraw();
  }

 protected:
  virtual void SetLabel(const std::string &caption) { widget_->copy_label(caption.c_str()); }
  virtual void SyncMore() {}

  TControl &control_;
  Widget *widget_;
  std::string caption_;
};

// A label's caption, drawn from the left edge of its box as the original labels are (FLTK's
// own labels start 3 pixels in), in the condensed face, and only shrunk when even that does
// not fit: the boxes were laid out for a narrower font, and every pixel is a point of size.
class CaptionBox : public Fl_Box {
 public:
  CaptionBox() : Fl_Box(0, 0, 1, 1) {}
  void draw() override {
    if (label() == nullptr) return;
    labelsize(fitted_size(label(), w() - 3, labelfont()));
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(label(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
  }
};

class LabelPeer : public WidgetPeer<Fl_Box> {
 public:
  explicit LabelPeer(TControl &control) : WidgetPeer(control, new CaptionBox()) {
    widget_->labelfont(kLabelFont);
    widget_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    Sync();
  }
};

class GroupFrame : public Fl_Box {
 public:
  GroupFrame() : Fl_Box(0, 0, 1, 1) {}
  void draw() override {
    // The frame starts half a line below the top; the caption sits on it.
    draw_box(FL_ENGRAVED_FRAME, x(), y() + 6, w(), h() - 6, color());
    if (label() != nullptr) {
      labelsize(fitted_size(label(), w() - 16));
      fl_font(labelfont(), labelsize());
      int tw = 0, th = 0;
      fl_measure(label(), tw, th, 0);
      fl_color(color());
      fl_rectf(x() + 6, y(), tw + 4, th);
      fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
      fl_draw(label(), x() + 8, y(), tw, th, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
  }
};

class GroupBoxPeer : public WidgetPeer<GroupFrame> {
 public:
  explicit GroupBoxPeer(TControl &control) : WidgetPeer(control, new GroupFrame) { Sync(); }
};

class EditPeer : public WidgetPeer<Fl_Input> {
 public:
  explicit EditPeer(TEdit &edit) : WidgetPeer(edit, new Fl_Input(0, 0, 1, 1)), edit_(edit) {
    widget_->textfont(kFont);
    widget_->textsize(kFontSize);
    widget_->when(FL_WHEN_CHANGED);
    widget_->callback(on_change, this);
    Sync();
  }

 protected:
  void SetLabel(const std::string &) override {}
  void SyncMore() override {
    if (edit_.Text() != widget_->value()) widget_->value(edit_.Text().c_str());
  }

 private:
  static void on_change(Fl_Widget *, void *data) {
    auto *self = static_cast<EditPeer *>(data);
    self->edit_.TextTyped(self->widget_->value());
  }
  TEdit &edit_;
};

class ButtonPeer : public WidgetPeer<Fl_Button> {
 public:
  ButtonPeer(TControl &control, Fl_Button *button) : WidgetPeer(control, button) {
    widget_->callback(on_click, this);
    Sync();
  }

 protected:
  void SyncMore() override {
    if (control_.Kind() == ControlKind::SpeedButton) {
      auto &speed = static_cast<TSpeedButton &>(control_);
      widget_->box(speed.Flat() ? FL_FLAT_BOX : FL_UP_BOX);
      widget_->down_box(FL_THIN_DOWN_BOX);
    }
  }
  void SetLabel(const std::string &caption) override {
    if (control_.Kind() == ControlKind::SpeedButton) return;  // its picture is its label
    widget_->copy_label(caption.c_str());
  }

 private:
  static void on_click(Fl_Widget *, void *data) {
    TControl &control = static_cast<ButtonPeer *>(data)->control_;
    run_handler([&control] { control.Click(); });
  }
};

Fl_Button *make_speed_button(TSpeedButton &button) {
  auto *widget = new Fl_Button(0, 0, 1, 1);
  // Pictures from FLTK's own symbols: an open folder, a disk.
  widget->label(button.Glyph() == "save" ? "@filesave" : "@fileopen");
  widget->labelcolor(FL_DARK_BLUE);
  widget->tooltip(button.Glyph() == "save" ? "Output file" : "Data folder");
  return widget;
}

class RadioPeer : public WidgetPeer<Fl_Round_Button> {
 public:
  explicit RadioPeer(TRadioButton &radio)
      : WidgetPeer(radio, new Fitted<Fl_Round_Button>(kFontSize + 10)), radio_(radio) {
    widget_->callback(on_click, this);
    Sync();
  }

 protected:
  void SyncMore() override { widget_->value(radio_.Checked() ? 1 : 0); }

 private:
  static void on_click(Fl_Widget *, void *data) {
    auto *self = static_cast<RadioPeer *>(data);
    TRadioButton &radio = self->radio_;
    self->widget_->value(radio.Checked() ? 1 : 0);  // the control decides
    run_handler([&radio] { radio.Click(); });
  }
  TRadioButton &radio_;
};

class ProgressPeer : public WidgetPeer<Fl_Progress> {
 public:
  explicit ProgressPeer(TProgressBar &bar)
      : WidgetPeer(bar, new Fl_Progress(0, 0, 1, 1)), bar_(bar) {
    widget_->selection_color(fl_rgb_color(0, 0, 128));
    widget_->box(FL_THIN_DOWN_BOX);
    Sync();
  }

 protected:
  void SetLabel(const std::string &) override {}
  void SyncMore() override {
    widget_->minimum(static_cast<float>(bar_.Min()));
    widget_->maximum(static_cast<float>(bar_.Max()));
    widget_->value(static_cast<float>(bar_.Position()));
  }

 private:
  TProgressBar &bar_;
};

}  // namespace

/* ---- The backend ------------------------------------------------------------------------- */

FltkBackend::FltkBackend() {
  Fl::visual(FL_DOUBLE | FL_RGB);
  Fl::scheme("base");
  Fl::set_font(kFont, " DejaVu Sans");  // the blank: the plain face
  Fl::set_font(kLabelFont, " DejaVu Sans Condensed");
  FL_NORMAL_SIZE = kFontSize;
}

std::unique_ptr<Peer> FltkBackend::CreatePeer(TControl &control) {
  switch (control.Kind()) {
    case ControlKind::Form:
      return std::make_unique<FormPeer>(static_cast<TForm &>(control));
    case ControlKind::Label:
      return std::make_unique<LabelPeer>(control);
    case ControlKind::Edit:
      return std::make_unique<EditPeer>(static_cast<TEdit &>(control));
    case ControlKind::SpeedButton:
      return std::make_unique<ButtonPeer>(control,
                                          make_speed_button(static_cast<TSpeedButton &>(control)));
    case ControlKind::RadioButton:
      return std::make_unique<RadioPeer>(static_cast<TRadioButton &>(control));
    case ControlKind::Button: {
      auto &button = static_cast<TButton &>(control);
      // The return button's arrow takes the right-hand part of its box.
      Fl_Button *widget = button.Default()
                              ? static_cast<Fl_Button *>(new Fitted<Fl_Return_Button>(36))
                              : static_cast<Fl_Button *>(new Fitted<Fl_Button>(8));
      return std::make_unique<ButtonPeer>(control, widget);
    }
    case ControlKind::GroupBox:
      return std::make_unique<GroupBoxPeer>(control);
    case ControlKind::ProgressBar:
      return std::make_unique<ProgressPeer>(static_cast<TProgressBar &>(control));
  }
  return nullptr;
}

void FltkBackend::ProcessMessages() {
  auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < std::chrono::milliseconds(10)) return;
  last_pump_ = now;
  Fl::check();
}

void FltkBackend::Run(TForm &main_form) {
  while (main_form.Visible() && !Application->Terminated()) {
    if (Fl::wait() < 0) break;
  }
}

}  // namespace forms
