/*
 * Keeps a registry of off-screen RGB buffers and exposes painting, erasing and blitting through
 * one table of function pointers. A drawing call checks its handle with drawable, turns a colour
 * code into three bytes, and ends in put, which holds the per-pixel bounds test. blit_panel goes
 * the other way, reading raster bytes into a panel's image and then notifying the front. The
 * registry and the one-entry cache beside it are shared by all the calls, so code that frees a
 * raster must update both.
 */
#include "modeler/services/rasters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "modeler/services/host.h"
#include "modeler/services/panels.h"

namespace modeler {

namespace {

// Owns the rasters: create inserts, destroy erases and deletes, and destroy_all_rasters frees what
// is left.
std::set<LWRaster *> g_rasters;
// The raster last found alive: a canvas redraw asks about the same one for every pixel.
LWRaster *g_last_alive = nullptr;

// The slow path of alive. A miss leaves the cached raster as it was; a hit replaces it.
bool find_alive(LWRasterID raster) {
  if (raster == nullptr || g_rasters.count(raster) == 0) return false;
  g_last_alive = raster;
  return true;
}

// The first test accepts a cached pointer without consulting the set. That holds because both
// functions that delete rasters also reset g_last_alive.
inline bool alive(LWRasterID raster) {
  return (raster != nullptr && raster == g_last_alive) || find_alive(raster);
}

// A live raster that keeps pixels (one created for a front that shows none keeps none).
bool drawable(LWRasterID raster) {
  return alive(raster) && !raster->rgb.empty();
}

// Needs a raster with pixels, which callers ensure through drawable. Rows are stored one after
// another, three bytes per pixel: with w = 10, pixel (2, 3) starts at byte (3 * 10 + 2) * 3 = 96.
void put(LWRaster *r, const uint8_t rgb[3], int x, int y) {
  if (x < 0 || y < 0 || x >= r->w || y >= r->h) return;
  uint8_t *p = &r->rgb[(static_cast<size_t>(y) * r->w + x) * 3];
  p[0] = rgb[0];
  p[1] = rgb[1];
  p[2] = rgb[2];
}

// Cuts the box to the raster before looping. With x = -3 and w = 5 the columns run from 0 up to
// but not including 2, so two are painted. A zero or negative size paints nothing.
void fill(LWRaster *r, const uint8_t rgb[3], int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<long>(static_cast<long>(x) + w, r->w));
  const int y1 = static_cast<int>(std::min<long>(static_cast<long>(y) + h, r->h));
  for (int j = y0; j < y1; j++)
    for (int i = x0; i < x1; i++) put(r, rgb, i, j);
}

void draw_pixel(LWRasterID raster, int color, int x, int y) {
  if (!drawable(raster)) return;
  uint8_t rgb[3];
  palette_rgb(color, rgb);
  put(raster, rgb, x, y);
}

void draw_rgb_pixel(LWRasterID raster, int r, int g, int b, int x, int y) {
  if (!drawable(raster)) return;
  // Clamping comes before the narrowing cast: 300 becomes 255, where the bare cast would wrap it
  // to 44.
  const uint8_t rgb[3] = {static_cast<uint8_t>(std::clamp(r, 0, 255)),
                          static_cast<uint8_t>(std::clamp(g, 0, 255)),
                          static_cast<uint8_t>(std::clamp(b, 0, 255))};
  put(raster, rgb, x, y);
}

// Liang-Barsky: cuts the segment to the box [lo, hi] in both axes; false when it misses.
bool clip_segment(double &x0, double &y0, double &x1, double &y1, double lo_x, double lo_y,
                  double hi_x, double hi_y) {
  // t0 and t1 bound the part of the segment still inside, as fractions of its length. A negative p
  // means the segment enters across that edge and can raise t0; a positive p means it leaves and
  // can lower t1.
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - lo_x, hi_x - x0, y0 - lo_y, hi_y - y0};
  for (int i = 0; i < 4; i++) {
    // The segment runs parallel to this edge, so there is no crossing to divide for: it lies
    // wholly outside when q is negative, and otherwise the edge cuts nothing.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  // The new start waits in nx0 and ny0 because the new end is still computed from the old start.
  const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  return true;
}

// Bresenham; pixels outside the raster are dropped one by one, so a line that leaves the
// raster is clipped where it leaves. Ends far outside are first cut to a margin around the
// raster, so that no line walks further than the raster is wide.
void draw_line(LWRasterID raster, int color, int x, int y, int x2, int y2) {
  if (!drawable(raster)) return;
  uint8_t rgb[3];
  palette_rgb(color, rgb);
  const int margin = 4;
  auto far = [&](int px, int py) {
    return px < -margin || py < -margin || px > raster->w + margin || py > raster->h + margin;
  };
  // Lines with both ends near the raster keep their exact integer ends. Otherwise the ends are cut
  // and rounded: on a raster 100 wide, a horizontal line from x = -1000 to 50 at y = 10 starts at
  // x = -4.
  if (far(x, y) || far(x2, y2)) {
    double ax = x, ay = y, bx = x2, by = y2;
    if (!clip_segment(ax, ay, bx, by, -margin, -margin, raster->w + margin, raster->h + margin))
      return;
    x = static_cast<int>(std::lround(ax));
    y = static_cast<int>(std::lround(ay));
    x2 = static_cast<int>(std::lround(bx));
    y2 = static_cast<int>(std::lround(by));
  }
  // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), err starts
  // at 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
  const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    put(raster, rgb, x, y);
    if (x == x2 && y == y2) break;
    // Taken before either step, so both tests judge the same error; when both pass, the line moves
    // diagonally.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void draw_box(LWRasterID raster, int color, int x, int y, int w, int h) {
  if (!drawable(raster)) return;
  uint8_t rgb[3];
  palette_rgb(color, rgb);
  fill(raster, rgb, x, y, w, h);
}

void erase_box(LWRasterID raster, int x, int y, int w, int h) {
  if (!drawable(raster)) return;
  uint8_t rgb[3];
  background_rgb(rgb);
  fill(raster, rgb, x, y, w, h);
}

LWRasterID create(int w, int h, int flags) {
  (void)flags;
  // The upper limit bounds one buffer to 16384 * 16384 * 3 = 805306368 bytes.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
  auto *r = new LWRaster();
  r->w = w;
  r->h = h;
  // Nobody looks at the pixels: none are kept, and drawing into the raster costs nothing.
  Host *host = current_host();
  // With no current host, pixels are kept as well.
  if (host == nullptr || host->front().shows_pixels()) {
    uint8_t bg[3];
    background_rgb(bg);
    fill_rgb(r->rgb, static_cast<size_t>(w) * h, bg);
  }
  g_rasters.insert(r);
  return r;
}

void destroy(LWRasterID raster) {
  if (!alive(raster)) return;
  g_rasters.erase(raster);
  // A cache entry left behind here would make alive accept the freed pointer.
  if (g_last_alive == raster) g_last_alive = nullptr;
  delete raster;
}

// Clips pixel by pixel against both pictures, so a box hanging over either edge copies just the
// overlap, without shifting it.
void blit_panel(LWRasterID raster, int sx, int sy, LWPanelID panel, int dx, int dy, int w, int h) {
  if (!alive(raster) || panel == nullptr) return;
  if (!panel_alive(panel)) return;
  // Must come before the emptiness test below, which looks at the panel's image.
  ensure_panel_image(*panel);
  const bool pixels = !raster->rgb.empty() && !panel->image.empty();
  for (int j = 0; pixels && j < h; j++) {
    const int ry = sy + j, py = dy + j;
    if (ry < 0 || ry >= raster->h || py < 0 || py >= panel->image_h) continue;
    for (int i = 0; i < w; i++) {
      const int rx = sx + i, px = dx + i;
      if (rx < 0 || rx >= raster->w || px < 0 || px >= panel->image_w) continue;
      const uint8_t *s = &raster->rgb[(static_cast<size_t>(ry) * raster->w + rx) * 3];
      std::copy(s, s + 3, &panel->image[(static_cast<size_t>(py) * panel->image_w + px) * 3]);
    }
  }
  // Runs even when no pixel was copied, so a front that shows none still hears of the blit.
  if (Host *host = current_host()) host->front().panel_changed(*panel);
}

// Entries are matched to the struct's members by position, so their order must follow
// LWRasterFuncs.
LWRasterFuncs g_funcs = {draw_pixel, draw_rgb_pixel, draw_line, draw_box,
                         erase_box,  create,         destroy,   blit_panel};

}  // namespace

LWRasterFuncs *raster_services() {
  return &g_funcs;
}

int live_raster_count() {
  return static_cast<int>(g_rasters.size());
}

void destroy_all_rasters() {
  for (LWRaster *r : g_rasters) delete r;
  g_rasters.clear();
  g_last_alive = nullptr;
}

void palette_rgb(int color, uint8_t rgb[3]) {
  uint8_t v[3];
  switch (color) {
    case LWP_TEXT:
      v[0] = v[1] = v[2] = 0;
      break;
    case LWP_SHADOW:
      v[0] = v[1] = v[2] = 96;
      break;
    case LWP_HILIGHT:
      v[0] = v[1] = v[2] = 232;
      break;
    default: {
      // Small indices: the eight corners of the RGB cube, then greys.
      const int c = color & 7;
      // Bit 0 switches red, bit 1 green and bit 2 blue: 5 gives 255, 0, 255. Higher bits are
      // masked off, so 13 gives the same colour.
      v[0] = (c & 1) ? 255 : 0;
      v[1] = (c & 2) ? 255 : 0;
      v[2] = (c & 4) ? 255 : 0;
    }
  }
  std::copy(v, v + 3, rgb);
}

void fill_rgb(std::vector<uint8_t> &buffer, size_t pixels, const uint8_t rgb[3]) {
  // For a grey all the bytes are equal, so one assign replaces the loop over pixels.
  if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
    buffer.assign(pixels * 3, rgb[0]);
    return;
  }
  buffer.resize(pixels * 3);
  for (size_t i = 0; i < pixels; i++) std::copy(rgb, rgb + 3, &buffer[i * 3]);
}

void background_rgb(uint8_t rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 176;
}

}  // namespace modeler
