/*
 * Gives an FLTK window OK and Cancel buttons and runs a nested event loop until one of them, or
 * closing the window, sets an answer through finish(): 1 for OK, 0 otherwise. A negative result_
 * means still waiting. close_on() has to come before wait(), since FLTK wants a window made modal
 * before it is shown.
 */
#include "modeler/window/modal_answer.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

namespace modeler {

void ModalAnswer::add_buttons(int right, int y, bool cancel) {
  auto *ok = new Fl_Button(right - (cancel ? 190 : 95), y, 85, 25, "OK");
  ok->callback([](Fl_Widget *, void *d) { static_cast<ModalAnswer *>(d)->finish(1); }, this);
  if (!cancel) return;
  auto *no = new Fl_Button(right - 95, y, 85, 25, "Cancel");
  no->callback([](Fl_Widget *, void *d) { static_cast<ModalAnswer *>(d)->finish(0); }, this);
}

void ModalAnswer::close_on(Fl_Window &window) {
  window.callback(
      [](Fl_Widget *, void *d) {
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        static_cast<ModalAnswer *>(d)->finish(0);
      },
      this);
  window.set_modal();
}

int ModalAnswer::wait(Fl_Window &window) {
  window.show();
  while (result_ < 0) {
    // A window hidden without an answer counts as cancelled; otherwise the loop would wait on with
    // nothing to click.
    if (!window.shown())
      finish(0);
    else
      Fl::wait();
  }
  return result_;
}

}  // namespace modeler
