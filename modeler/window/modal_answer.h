// The answer of a modal window: OK gives 1; Cancel, the close box or the window going away
// give 0. Escape gives nothing, because the abort question appears while Escape is held.
//
//   ModalAnswer answer_;
//   ... build the window's widgets ...
//   answer_.add_buttons(width, y, /*cancel=*/true);
//   window->end();
//   answer_.close_on(*window);
//   ...
//   int result = answer_.wait(*window);
#ifndef MODELER_WINDOW_MODAL_ANSWER_H
#define MODELER_WINDOW_MODAL_ANSWER_H

#include <FL/Fl_Window.H>

namespace modeler {

class ModalAnswer {
 public:
  // OK (and Cancel beside it) at the bottom right of the window being built, at `y`, their
  // right edge 10 pixels inside `right`.
  void add_buttons(int right, int y, bool cancel);
  // The close box answers Cancel; the window becomes modal.
  void close_on(Fl_Window &window);
  void finish(int result) {
    if (result_ < 0) result_ = result;
  }
  // Shows the window and runs the event loop until there is an answer.
  int wait(Fl_Window &window);

 private:
  int result_ = -1;
};

}  // namespace modeler

#endif
