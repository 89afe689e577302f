/*
 * controls.h - forms and the controls that sit on them.
 *
 * A form owns its controls; they are made with form->Make<TEdit>("edtDEM") and addressed by
 * their member pointers or by FindComponent(name). Positions and sizes are pixels from the
 * form's client area, as in the original forms. The controls hold their own state; a backend
 * (backend.h) gives each one a peer when the form is first shown, and the peer draws that
 * state and reports the user's input back.
 *
 *   TButton *btn = form->Make<TButton>("btnQuit");
 *   btn->SetBounds(200, 152, 105, 33);
 *   btn->SetCaption("Quit");
 *   btn->OnClick = [this](TObject *sender) { btnQuitClick(sender); };
 */
#ifndef FORMS_CONTROLS_H
#define FORMS_CONTROLS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class TObject {
 public:
  virtual ~TObject() = default;
};

class TForm;

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;

enum class ControlKind {
  Form,
  Label,
  Edit,
  SpeedButton,
  RadioButton,
  Button,
  GroupBox,
  ProgressBar
};

// The backend's side of a control: told after every change of the control's state.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Sync() = 0;
};

class TControl : public TObject {
 public:
  TControl(const TControl &) = delete;
  TControl &operator=(const TControl &) = delete;
  ~TControl() override;

  ControlKind Kind() const { return kind_; }
  const std::string &Name() const { return name_; }
  TForm *Form() const { return form_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  const std::string &Caption() const { return caption_; }
  void SetCaption(const std::string &caption);

  // What a click on the control does: fires OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

  Peer *GetPeer() const { return peer_.get(); }
  void SetPeer(std::unique_ptr<Peer> peer) { peer_ = std::move(peer); }

 protected:
  TControl(ControlKind kind, TForm *form, std::string name);
  void Changed();
  void SetVisibleState(bool visible);

 private:
  ControlKind kind_;
  TForm *form_;
  std::string name_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  std::unique_ptr<Peer> peer_;
};

class TLabel : public TControl {
 public:
  TLabel(TForm *form, std::string name) : TControl(ControlKind::Label, form, std::move(name)) {}
};

class TEdit : public TControl {
 public:
  TEdit(TForm *form, std::string name) : TControl(ControlKind::Edit, form, std::move(name)) {}
  const std::string &Text() const { return text_; }
  void SetText(const std::string &text);
  // The peer's report of what the user typed: no echo back to the peer.
  void TextTyped(const std::string &text) { text_ = text; }

 private:
  std::string text_;
};

class TSpeedButton : public TControl {
 public:
  TSpeedButton(TForm *form, std::string name)
      : TControl(ControlKind::SpeedButton, form, std::move(name)) {}
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  // The picture, by name: "open" (a folder) or "save" (a disk).
  const std::string &Glyph() const { return glyph_; }
  void SetGlyph(const std::string &glyph);

 private:
  bool flat_ = false;
  std::string glyph_;
};

// Radio buttons of one form exclude each other. OnClick fires when a button becomes checked,
// by a click or by SetChecked(true).
class TRadioButton : public TControl {
 public:
  TRadioButton(TForm *form, std::string name)
      : TControl(ControlKind::RadioButton, form, std::move(name)) {}
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void Click() override { SetChecked(true); }

 private:
  bool checked_ = false;
};

class TButton : public TControl {
 public:
  TButton(TForm *form, std::string name) : TControl(ControlKind::Button, form, std::move(name)) {}
  bool Default() const { return default_; }  // pressed by Enter
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }  // pressed by Esc
  void SetCancel(bool value);

 private:
  bool default_ = false;
  bool cancel_ = false;
};

class TGroupBox : public TControl {
 public:
  TGroupBox(TForm *form, std::string name)
      : TControl(ControlKind::GroupBox, form, std::move(name)) {}
};

class TProgressBar : public TControl {
 public:
  TProgressBar(TForm *form, std::string name)
      : TControl(ControlKind::ProgressBar, form, std::move(name)) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position);  // kept within Min..Max
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool smooth);
  int Step() const { return step_; }
  void SetStep(int step) { step_ = step; }
  void StepIt() { SetPosition(position_ + step_); }

 private:
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
  bool smooth_ = false;
};

enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
enum class TBorderStyle { bsSizeable, bsSingle, bsDialog, bsNone };
enum class TPosition { poDesigned, poScreenCenter };
enum class TFormStyle { fsNormal, fsStayOnTop };

constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;

struct TFont {
  std::string Name = "Sans";
  int Height = 12;  // pixels
  int Charset = DEFAULT_CHARSET;
};

class TForm : public TControl {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  template <class T>
  T *Make(std::string name) {
    auto control = std::make_unique<T>(this, std::move(name));
    T *raw = control.get();
    Adopt(std::move(control));
    return raw;
  }
  const std::vector<std::unique_ptr<TControl>> &Controls() const { return controls_; }
  TControl *FindComponent(const std::string &name) const;

  // Outer size; the client area is what the frame and caption leave of it.
  void SetSize(int width, int height);
  void SetClientSize(int width, int height);
  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }

  int BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
  TPosition Position = TPosition::poDesigned;
  TFormStyle FormStyle = TFormStyle::fsNormal;
  TFont Font;

  void Show();
  void Hide();
  // Asks OnCloseQuery, then hides the form; closing the main form ends the program.
  void Close();

  TNotifyEvent OnCreate;
  TCloseQueryEvent OnCloseQuery;

  // Enter and Esc: the default and the cancel button, when there is one that can be clicked.
  void PressDefault();
  void PressCancel();

 private:
  void Adopt(std::unique_ptr<TControl> control);
  int client_width_ = 0, client_height_ = 0;
  bool realized_ = false;
  std::vector<std::unique_ptr<TControl>> controls_;
};

// Frame of a bordered window, for forms whose outer size is given.
constexpr int kFrameBorder = 3;
constexpr int kFrameCaption = 21;

}  // namespace forms

#endif
