// What the module paints into a panel: texts recorded by position, boxes filled into the image.
#include <algorithm>
#include <cstring>

#include "modeler/services/panel_internals.h"
#include "modeler/services/panels.h"
#include "modeler/services/rasters.h"

namespace modeler {

namespace {

// The box is clipped to the image: at x -10 with width 30 it fills columns 0 to 19. A box wholly
// outside, or one with a negative size, fills nothing because the loops never start.
void fill_image(Panel &panel, const uint8_t rgb[3], int x, int y, int w, int h) {
  ensure_panel_image(panel);
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The sum is formed as long, so that where long is wider than int a huge width cannot overflow
  // before it is cut to the image.
  const int x1 = static_cast<int>(std::min<long>(static_cast<long>(x) + w, panel.image_w));
  const int y1 = static_cast<int>(std::min<long>(static_cast<long>(y) + h, panel.image_h));
  for (int j = y0; j < y1; j++)
    for (int i = x0; i < x1; i++)
      std::copy(rgb, rgb + 3, &panel.image[(static_cast<size_t>(j) * panel.image_w + i) * 3]);
}

// The width depends on the front's font alone, so the panel is not looked at and need not be
// alive.
int df_text_width(LWPanelID, const char *text) {
  return text != nullptr ? host_text_width(text) : 0;
}

// A text painted where another one stood replaces it, as paint over paint would.
void df_draw_text(LWPanelID panel, const char *text, int color, int x, int y) {
  if (!panel_alive(panel) || text == nullptr) return;
  auto &texts = panel->texts;
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [&](const PaintedText &t) { return t.x == x && t.y == y; }),
              texts.end());
  texts.push_back(PaintedText{text, color, x, y});
  tell_panel_changed(*panel);
}

void df_draw_box(LWPanelID panel, int color, int x, int y, int w, int h) {
  if (!panel_alive(panel)) return;
  uint8_t rgb[3];
  palette_rgb(color, rgb);
  fill_image(*panel, rgb, x, y, w, h);
  tell_panel_changed(*panel);
}

void df_draw_rgb_box(LWPanelID panel, int r, int g, int b, int x, int y, int w, int h) {
  if (!panel_alive(panel)) return;
  // Components are limited before the narrowing cast, which would otherwise wrap: 300 becomes 255
  // here, not 44.
  const uint8_t rgb[3] = {static_cast<uint8_t>(std::clamp(r, 0, 255)),
                          static_cast<uint8_t>(std::clamp(g, 0, 255)),
                          static_cast<uint8_t>(std::clamp(b, 0, 255))};
  fill_image(*panel, rgb, x, y, w, h);
  tell_panel_changed(*panel);
}

LWDrawFuncs g_draw_funcs = {df_text_width, df_draw_text, df_draw_box, df_draw_rgb_box};

}  // namespace

LWDrawFuncs *panel_draw_funcs() {
  return &g_draw_funcs;
}

// The text must not be null, because the fallback without a front measures it directly. That
// fallback uses the same 6 pixels a character as the front's default.
int host_text_width(const char *text) {
  Front *f = current_front();
  return f != nullptr ? f->text_width(text) : static_cast<int>(std::strlen(text)) * 6;
}

void ensure_panel_image(Panel &panel) {
  Front *f = current_front();
  // Nobody looks at the pixels: the image's pages are never touched.
  const bool shown = f == nullptr || f->shows_pixels();
  // When no pixels are shown the wanted size is 0 by 0, and fill_image then clips every box away
  // without a test of its own.
  const int w = shown ? std::max(panel.w, 0) : 0, h = shown ? std::max(panel.h, 0) : 0;
  // An image that already fits is kept with what was painted on it. A change of size starts again
  // from the background colour.
  if (panel.image_w == w && panel.image_h == h &&
      panel.image.size() == static_cast<size_t>(w) * h * 3)
    return;
  uint8_t bg[3];
  background_rgb(bg);
  panel.image_w = w;
  panel.image_h = h;
  fill_rgb(panel.image, static_cast<size_t>(w) * h, bg);
}

void panel_draw(Panel &panel) {
  // The texts are dropped before the callback paints again, so those from an earlier drawing
  // cannot linger and end up in control names.
  panel.texts.clear();
  ensure_panel_image(panel);
  if (panel.draw != nullptr) panel.draw(&panel, panel.user_data, DR_RENDER);
  // The callback is the module's code and may destroy the panel, so the panel is looked up again
  // before it is used.
  if (panel_alive(&panel)) tell_panel_changed(panel);
}

void panel_pixel(const Panel &panel, int x, int y, uint8_t rgb[3]) {
  // Points outside read as black. This also covers an image without pixels, where indexing would
  // have nothing to read.
  if (x < 0 || y < 0 || x >= panel.image_w || y >= panel.image_h) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  const uint8_t *p = &panel.image[(static_cast<size_t>(y) * panel.image_w + x) * 3];
  std::copy(p, p + 3, rgb);
}

}  // namespace modeler
