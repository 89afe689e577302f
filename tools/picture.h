/*
 * picture.h - a small RGB picture for the main job's PNG output.
 *
 * Pixels, filled boxes, lines, rectangle outlines and text (stb_easy_font's bitmap font,
 * scaled), saved as PNG with stb_image_write. Coordinates are pixels, x right, y down;
 * anything outside the picture is clipped.
 */
#ifndef TOOLS_PICTURE_H
#define TOOLS_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels; /* RGB, rows from the top */

  Picture(int w, int h, Rgb fill = {});
  void set(int x, int y, Rgb c);
  Rgb get(int x, int y) const;
  void blend(int x, int y, Rgb c, double alpha);
  void fill_box(int x0, int y0, int x1, int y1, Rgb c); /* inclusive corners */
  void fill_box_blend(int x0, int y0, int x1, int y1, Rgb c, double alpha);
  void line(int x0, int y0, int x1, int y1, Rgb c, int thickness = 1);
  void outline(int x0, int y0, int x1, int y1, Rgb c, int thickness = 1);
  /* Text with its top-left corner at x, y; `scale` pixels per font unit. Returns its width. */
  int text(int x, int y, const std::string &s, Rgb c, int scale = 2);
  /* Text on a dark translucent band, for captions over a picture. */
  void label(int x, int y, const std::string &s, Rgb c, int scale = 2);
  static int text_width(const std::string &s, int scale = 2);
  static int text_height(const std::string &s, int scale = 2);

  bool save_png(const std::string &path, std::string *error) const;
};

/* Linear mix of a and b, t in 0..1. */
Rgb mix(Rgb a, Rgb b, double t);
/* A colour scaled by a shade factor, clipped to 0..255. */
Rgb shade(Rgb c, double factor);

/* Elevation colours of an atlas: greens near the coast, then yellows, browns, and grey-white
 * on the highest ground. `top` is the elevation that reaches white. */
Rgb hypsometric(double metres, double top);

}  // namespace sample

#endif
