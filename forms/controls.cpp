/*
 * Keeps the state of the controls and forms, and mirrors it to the screen through optional peers.
 * A setter stores its value and calls Changed, which syncs the peer if there is one, so the same
 * code runs with or without windows. Peers come from the application's backend when a form is
 * first shown, or on adoption after that. User actions enter through Click, PressDefault,
 * PressCancel and Close.
 */
#include "forms/controls.h"

#include <algorithm>

#include "forms/application.h"

namespace forms {

TControl::TControl(ControlKind kind, TForm *form, std::string name)
    : kind_(kind), form_(form), name_(std::move(name)) {}

TControl::~TControl() = default;

void TControl::Changed() {
  if (peer_) peer_->Sync();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed();
}

void TControl::SetCaption(const std::string &caption) {
  caption_ = caption;
  Changed();
}

void TControl::SetVisibleState(bool visible) {
  visible_ = visible;
  Changed();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TEdit::SetText(const std::string &text) {
  text_ = text;
  Changed();
}

void TSpeedButton::SetFlat(bool flat) {
  flat_ = flat;
  Changed();
}

void TSpeedButton::SetGlyph(const std::string &glyph) {
  glyph_ = glyph;
  Changed();
}

// Setting the present state again does nothing, not even OnClick. Checking a button unchecks the
// form's other radio buttons directly, so their OnClick does not run; only the newly checked one's
// does, after the whole group is consistent.
void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (checked) {
    for (const auto &other : Form()->Controls()) {
      if (other.get() == this || other->Kind() != ControlKind::RadioButton) continue;
      auto *radio = static_cast<TRadioButton *>(other.get());
      if (radio->checked_) {
        radio->checked_ = false;
        radio->Changed();
      }
    }
  }
  Changed();
  if (checked && OnClick) OnClick(this);
}

void TButton::SetDefault(bool value) {
  default_ = value;
  Changed();
}

void TButton::SetCancel(bool value) {
  cancel_ = value;
  Changed();
}

void TProgressBar::SetRange(int min, int max) {
  min_ = min;
  // Raised to min when the range is reversed, because std::clamp needs its bounds in order. The
  // position is then clamped again: 50 becomes 10 under a range of 0..10.
  max_ = std::max(min, max);
  SetPosition(position_);
}

void TProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  Changed();
}

void TProgressBar::SetSmooth(bool smooth) {
  smooth_ = smooth;
  Changed();
}

// A form is its own Form(), and starts hidden until Show.
TForm::TForm(std::string name) : TControl(ControlKind::Form, this, std::move(name)) {
  SetVisibleState(false);
}

TForm::~TForm() {
  // Peers of the controls go before the form's own: the form's peer owns the window that
  // their widgets live in.
  for (auto &control : controls_) control->SetPeer(nullptr);
  SetPeer(nullptr);
}

void TForm::Adopt(std::unique_ptr<TControl> control) {
  TControl *raw = control.get();
  controls_.push_back(std::move(control));
  // Before the first Show a control just waits for its peer; afterwards it gets one at once, since
  // Show makes peers only the first time.
  if (realized_ && Application != nullptr) raw->SetPeer(Application->GetBackend().CreatePeer(*raw));
}

TControl *TForm::FindComponent(const std::string &name) const {
  for (const auto &control : controls_)
    if (control->Name() == name) return control.get();
  return nullptr;
}

void TForm::SetSize(int width, int height) {
  // The given size is the outer one, so the frame is taken off to get the client area;
  // SetClientSize does the reverse.
  client_width_ = width - 2 * kFrameBorder;
  client_height_ = height - 2 * kFrameBorder - kFrameCaption;
  SetBounds(Left(), Top(), width, height);
}

void TForm::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  SetBounds(Left(), Top(), width + 2 * kFrameBorder, height + 2 * kFrameBorder + kFrameCaption);
}

void TForm::Show() {
  if (!realized_ && Application != nullptr) {
    realized_ = true;
    Backend &backend = Application->GetBackend();
    // A peer given before the form was first shown (a test's recorder) stays.
    if (GetPeer() == nullptr) SetPeer(backend.CreatePeer(*this));
    for (auto &control : controls_)
      if (control->GetPeer() == nullptr) control->SetPeer(backend.CreatePeer(*control));
  }
  SetVisibleState(true);
}

void TForm::Hide() {
  SetVisibleState(false);
}

// OnCloseQuery can veto by clearing can_close. Closing hides the form without destroying it, and
// closing the main form also sets the application's terminated flag.
void TForm::Close() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  if (!can_close) return;
  Hide();
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

namespace {
template <class Pick>
void press(TForm &form, Pick pick) {
  for (const auto &control : form.Controls()) {
    if (control->Kind() != ControlKind::Button) continue;
    auto *button = static_cast<TButton *>(control.get());
    // A disabled match is passed over and the search goes on, so the first enabled one in order of
    // adoption is clicked, and no other.
    if (pick(*button) && button->Enabled()) {
      if (Application != nullptr) {
        // Keeps an exception from the click inside the application's error report; with no
        // application it reaches the caller.
        Application->HandleEvent([button] { button->Click(); });
      } else {
        button->Click();
      }
      return;
    }
  }
}
}  // namespace

void TForm::PressDefault() {
  press(*this, [](TButton &b) { return b.Default(); });
}

void TForm::PressCancel() {
  press(*this, [](TButton &b) { return b.Cancel(); });
}

}  // namespace forms
