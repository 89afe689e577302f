#include "bench/canvas/screen_paint.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <time.h>

#include <algorithm>
#include <vector>

namespace {

double now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

class Picture : public Fl_Widget {
 public:
  Picture(const uint8_t *rgb, int w, int h) : Fl_Widget(0, 0, w, h), rgb_(rgb) {}
  void draw() override {
    fl_draw_image(rgb_, x(), y(), w(), h(), 3, w() * 3);
    draws++;
  }
  int draws = 0;

 private:
  const uint8_t *rgb_;
};

}  // namespace

bool time_screen_paint(const uint8_t *rgb, int w, int h, int rounds, double *median_ms,
                       double *slowest_ms) {
  if (rgb == nullptr || w <= 0 || h <= 0) return false;
  Fl_Double_Window window(w, h, "bench");
  Picture picture(rgb, w, h);
  window.end();
  window.show();
  // Until the server has mapped the window and it has been painted once.
  for (int i = 0; i < 100 && picture.draws == 0; i++) Fl::wait(0.02);
  picture.draws = 0;
  std::vector<double> t;
  for (int i = 0; i < rounds; i++) {
    const double start = now_ms();
    window.redraw();
    Fl::flush();
    Fl::get_key(FL_Escape);  // a round trip: the server has drawn everything sent before it
    t.push_back(now_ms() - start);
  }
  window.hide();
  if (picture.draws < rounds) return false;  // the window was never painted
  std::sort(t.begin(), t.end());
  *median_ms = t[t.size() / 2];
  *slowest_ms = t.back();
  return true;
}
