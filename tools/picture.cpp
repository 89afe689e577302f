/*
 * Draws into an RGB byte array and encodes it as PNG. Lines, outlines and text all come down to
 * filled boxes, and boxes to single pixels, so clipping is needed only in the box loops and the
 * pixel access. Text is laid out by stb_easy_font as quads, each painted as one box. Saving
 * encodes the whole image into memory first, so an encoding failure never opens the output file.
 */
#include "tools/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/save_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <stb/stb_easy_font.h>

namespace sample {

Picture::Picture(int w, int h, Rgb fill) : width(w), height(h) {
  // Widened before multiplying, so that the byte count of a large picture does not overflow int.
  pixels.resize(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
  }
}

void Picture::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Three bytes per pixel, row after row: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4
  // + 1) * 3 = 27.
  uint8_t *p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

Rgb Picture::get(int x, int y) const {
  // Outside the picture the answer is black, which lets blend read any position; its set then
  // drops the result.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t *p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

void Picture::blend(int x, int y, Rgb c, double alpha) {
  set(x, y, mix(get(x, y), c, alpha));
}

void Picture::fill_box(int x0, int y0, int x1, int y1, Rgb c) {
  // The limits are clipped before looping, so a box far larger than the picture costs no more than
  // the picture. Corners in the wrong order draw nothing.
  for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) set(x, y, c);
}

void Picture::fill_box_blend(int x0, int y0, int x1, int y1, Rgb c, double alpha) {
  for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) blend(x, y, c, alpha);
}

void Picture::line(int x0, int y0, int x1, int y1, Rgb c, int thickness) {
  // One step per pixel of the longer axis leaves no gaps: from (0, 0) to (4, 2) it visits (0, 0),
  // (1, 1), (2, 1), (3, 2), (4, 2).
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  // Thickness 1 gives offsets 0..0, 2 gives 0..1 and 3 gives -1..1; an even thickness has its
  // extra pixel to the right and below.
  const int lo = -(thickness - 1) / 2, hi = thickness / 2;
  for (int i = 0; i <= steps; ++i) {
    // A line of zero length has no steps to divide by and draws one dot.
    double t = steps ? static_cast<double>(i) / steps : 0.0;
    int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
    int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
    fill_box(x + lo, y + lo, x + hi, y + hi, c);
  }
}

void Picture::outline(int x0, int y0, int x1, int y1, Rgb c, int thickness) {
  line(x0, y0, x1, y0, c, thickness);
  line(x1, y0, x1, y1, c, thickness);
  line(x1, y1, x0, y1, c, thickness);
  line(x0, y1, x0, y0, c, thickness);
}

namespace {

// Must match the 16-byte vertex that stb_easy_font writes: three floats, then four colour bytes.
struct FontVertex {
  float x, y, z;
  unsigned char color[4];
};

}  // namespace

int Picture::text(int x, int y, const std::string &s, Rgb c, int scale) {
  // The font functions take a non-const char pointer, hence the copy with its own terminator.
  std::vector<char> buffer(s.begin(), s.end());
  buffer.push_back('\0');
  std::vector<FontVertex> quads(buffer.size() * 80);
  int count = stb_easy_font_print(0, 0, buffer.data(), nullptr, quads.data(),
                                  static_cast<int>(quads.size() * sizeof(FontVertex)));
  for (int q = 0; q < count; ++q) {
    // Corners 0 and 2 of a quad are opposite. The far edge is exclusive but fill_box includes it,
    // hence the -1: font units 1 to 2 at scale 2 fill pixels 2 and 3.
    const FontVertex *v = &quads[static_cast<size_t>(q) * 4];
    fill_box(x + static_cast<int>(v[0].x * scale), y + static_cast<int>(v[0].y * scale),
             x + static_cast<int>(v[2].x * scale) - 1, y + static_cast<int>(v[2].y * scale) - 1, c);
  }
  return text_width(s, scale);
}

int Picture::text_width(const std::string &s, int scale) {
  std::vector<char> buffer(s.begin(), s.end());
  buffer.push_back('\0');
  return stb_easy_font_width(buffer.data()) * scale;
}

int Picture::text_height(const std::string &s, int scale) {
  std::vector<char> buffer(s.begin(), s.end());
  buffer.push_back('\0');
  return stb_easy_font_height(buffer.data()) * scale;
}

void Picture::label(int x, int y, const std::string &s, Rgb c, int scale) {
  const int pad = 2 * scale;
  // The band goes first so that the text lies over it. At scale 2 it extends 4 pixels beyond the
  // text, but 2 below.
  fill_box_blend(x - pad, y - pad, x + text_width(s, scale) + pad,
                 y + text_height(s, scale) + pad / 2, {0, 0, 0}, 0.55);
  text(x, y, s, c, scale);
}

namespace {

// Appends, because the encoder may deliver its output in several pieces.
void append_bytes(void *context, void *data, int size) {
  auto *out = static_cast<std::vector<unsigned char> *>(context);
  const auto *bytes = static_cast<const unsigned char *>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool Picture::save_png(const std::string &path, std::string *error) const {
  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(append_bytes, &png, width, height, 3, pixels.data(), width * 3)) {
    *error = path + ": cannot encode PNG";
    return false;
  }
  SaveFile file;
  if (!file.open(path, error)) return false;
  file.write(png.data(), png.size());
  return file.commit(error);
}

Rgb mix(Rgb a, Rgb b, double t) {
  // Clamping keeps the result between the two colours, so the cast to a byte cannot wrap.
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (static_cast<double>(y) - x) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Rgb shade(Rgb c, double f) {
  auto s = [f](uint8_t x) {
    // Clamped before the cast, so 200 at factor 1.5 gives 255 rather than a wrapped 300.
    return static_cast<uint8_t>(std::clamp(std::lround(x * f), 0L, 255L));
  };
  return {s(c.r), s(c.g), s(c.b)};
}

Rgb hypsometric(double metres, double top) {
  static const struct {
    double at;
    Rgb c;
  } stops[] = {
      {0.00, {70, 130, 60}},   {0.10, {120, 165, 80}}, {0.25, {200, 195, 120}},
      {0.45, {175, 135, 85}},  {0.70, {140, 110, 90}}, {0.88, {190, 185, 180}},
      {1.00, {250, 250, 250}},
  };
  // Heights are taken relative to top: 350 m of 2000 m is 0.175, halfway from stop 0.10 to 0.25,
  // giving (160, 180, 100). A top of zero or less gives the first green, as does anything below
  // zero.
  double t = top > 0 ? metres / top : 0.0;
  if (t <= stops[0].at) return stops[0].c;
  for (size_t i = 1; i < sizeof stops / sizeof stops[0]; ++i)
    if (t <= stops[i].at)
      return mix(stops[i - 1].c, stops[i].c,
                 (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
  return stops[sizeof stops / sizeof stops[0] - 1].c;
}

}  // namespace sample
