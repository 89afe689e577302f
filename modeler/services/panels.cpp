/*
 * Keeps the panels a module creates through the service record, along with their controls, painted
 * texts and RGB image. The module's calls arrive through three function tables: the panel
 * functions, the draw functions and the draw, get and set pointers in each control. Painting and
 * control changes update the record first and then tell the front, which reads the record back. In
 * the other direction the front reports typing, presses and mouse input here, and these run the
 * module's callbacks. A callback may destroy its panel, so code that goes on after one looks the
 * panel up again.
 */
#include "modeler/services/panels.h"

#include <algorithm>
#include <cstring>

#include "modeler/services/host.h"
#include "modeler/services/rasters.h"
#include "modeler/services/value_text.h"

namespace modeler {

namespace {

// Owning list. A panel is valid from pan_create until pan_destroy or destroy_all_panels deletes
// it, and the handle checks below rest on membership here.
std::vector<Panel *> g_panels;  // in creation order

// A search by address that does not read the panel, so a handle to a deleted panel is answered
// with false instead of being followed.
bool alive(const Panel *panel) {
  return panel != nullptr && std::find(g_panels.begin(), g_panels.end(), panel) != g_panels.end();
}

// Valid because lw is the first member of Control, so both share one address. A member placed
// before lw would break each control callback.
Control *control_of(LWControl *lw) {
  return reinterpret_cast<Control *>(lw);
}

Front *front() {
  Host *host = current_host();
  return host != nullptr ? &host->front() : nullptr;
}

void changed(Panel &panel) {
  if (Front *f = front()) f->panel_changed(panel);
}

// Without a front the width is 6 pixels a byte: "Size" measures 24. Bytes are counted, not
// characters, so text must not be null here.
int text_width_of(const char *text) {
  Front *f = front();
  return f != nullptr ? f->text_width(text) : static_cast<int>(std::strlen(text)) * 6;
}

/* ---- The panel image ------------------------------------------------------------------ */

void fill_image(Panel &panel, const uint8_t rgb[3], int x, int y, int w, int h) {
  // The image is sized first because the clipping below uses its width and height.
  ensure_panel_image(panel);
  // Clips the box to the image. With a 200-pixel-wide image, x = -5 and w = 20 fill columns 0 to
  // 14, and x = 190 and w = 50 fill columns 190 to 199. A box wholly outside, or with a negative
  // size, leaves the loops empty.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<long>(static_cast<long>(x) + w, panel.image_w));
  const int y1 = static_cast<int>(std::min<long>(static_cast<long>(y) + h, panel.image_h));
  for (int j = y0; j < y1; j++)
    for (int i = x0; i < x1; i++)
      std::copy(rgb, rgb + 3, &panel.image[(static_cast<size_t>(j) * panel.image_w + i) * 3]);
}

/* ---- Draw functions ------------------------------------------------------------------- */

int df_text_width(LWPanelID, const char *text) {
  return text != nullptr ? text_width_of(text) : 0;
}

// A text painted where another one stood replaces it, as paint over paint would.
void df_draw_text(LWPanelID panel, const char *text, int color, int x, int y) {
  if (!alive(panel) || text == nullptr) return;
  auto &texts = panel->texts;
  // Only a text at exactly the same position is replaced. The new one goes to the end, so the list
  // stays in painting order.
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [&](const PaintedText &t) { return t.x == x && t.y == y; }),
              texts.end());
  texts.push_back(PaintedText{text, color, x, y});
  changed(*panel);
}

void df_draw_box(LWPanelID panel, int color, int x, int y, int w, int h) {
  if (!alive(panel)) return;
  uint8_t rgb[3];
  palette_rgb(color, rgb);
  fill_image(*panel, rgb, x, y, w, h);
  changed(*panel);
}

void df_draw_rgb_box(LWPanelID panel, int r, int g, int b, int x, int y, int w, int h) {
  if (!alive(panel)) return;
  // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, while a bare cast
  // to a byte would give 44.
  const uint8_t rgb[3] = {static_cast<uint8_t>(std::clamp(r, 0, 255)),
                          static_cast<uint8_t>(std::clamp(g, 0, 255)),
                          static_cast<uint8_t>(std::clamp(b, 0, 255))};
  fill_image(*panel, rgb, x, y, w, h);
  changed(*panel);
}

// Filled by position, in the field order of LWDrawFuncs.
LWDrawFuncs g_draw_funcs = {df_text_width, df_draw_text, df_draw_box, df_draw_rgb_box};

/* ---- Controls ------------------------------------------------------------------------- */

bool has_items(const Control &c) {
  return c.ctl_class == "PopupControl" || c.ctl_class == "ChoiceControl";
}

// Keeps a module's index on an existing item: with three items, 7 becomes 2 and -1 becomes 0. The
// empty list is handled first because std::clamp needs a lower bound no greater than the upper
// one.
int clamp_index(const Control &c, int index) {
  if (c.items.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(c.items.size()) - 1);
}

// Nothing is painted here: the mode only switches the ghosted flag, and the front is told so that
// it can show the control anew. Other modes leave the flag alone but still tell the front.
void ctl_draw(LWControl *lw, int mode) {
  Control *c = control_of(lw);
  if (mode == DR_GHOST)
    c->ghosted = true;
  else if (mode == DR_RENDER)
    c->ghosted = false;
  changed(*c->panel);
}

// The answer's type is set from the attribute and the control's class; what the caller put in the
// type field is not looked at.
void ctl_get(LWControl *lw, int attribute, LWValue *value) {
  Control *c = control_of(lw);
  if (value == nullptr) return;
  switch (attribute) {
    case CTL_VALUE:
      if (c->ctl_class == "FloatControl") {
        value->type = LWT_FLOAT;
        value->fltv = c->float_value;
      } else if (c->ctl_class == "DirControl") {
        value->type = LWT_STRING;
        if (value->buf != nullptr && value->buflen > 0) {
          // Copies at most buflen - 1 bytes to leave room for the zero: a 20-byte text in a buffer
          // of 8 gives 7 bytes and the terminator. Without a buffer only the type is set.
          const size_t n = std::min(c->text_value.size(), static_cast<size_t>(value->buflen) - 1);
          std::memcpy(value->buf, c->text_value.data(), n);
          value->buf[n] = '\0';
        }
      } else {
        value->type = LWT_INTEGER;
        value->intv = c->int_value;
      }
      break;
    case CTL_X:
      value->type = LWT_INTEGER;
      value->intv = c->x;
      break;
    case CTL_Y:
      value->type = LWT_INTEGER;
      value->intv = c->y;
      break;
    case CTL_W:
      value->type = LWT_INTEGER;
      value->intv = c->w;
      break;
    case CTL_H:
      value->type = LWT_INTEGER;
      value->intv = c->h;
      break;
    case CTL_USERDATA:
      value->type = LWT_POINTER;
      value->ptr = c->user_data;
      break;
    case CTL_USEREVENT:
      value->type = LWT_POINTER;
      value->ptr = reinterpret_cast<void *>(c->event);
      break;
    case CTL_LABEL:
      value->type = LWT_STRING;
      if (value->buf != nullptr && value->buflen > 0) {
        const size_t n = std::min(c->label.size(), static_cast<size_t>(value->buflen) - 1);
        std::memcpy(value->buf, c->label.data(), n);
        value->buf[n] = '\0';
      }
      break;
    default:
      // An unknown attribute answers with the null type, so the caller can tell it from a real
      // value.
      value->type = LWT_NULL;
  }
}

void ctl_set(LWControl *lw, int attribute, const LWValue *value) {
  Control *c = control_of(lw);
  if (value == nullptr) return;
  switch (attribute) {
    case CTL_VALUE:
      if (c->ctl_class == "FloatControl") {
        // A whole number is accepted for a floating-point field; for other types the float member
        // is read.
        c->float_value = value->type == LWT_INTEGER ? value->intv : value->fltv;
      } else if (c->ctl_class == "DirControl") {
        // A null buffer is a way to empty the text.
        if (value->buf == nullptr) {
          c->text_value.clear();
        } else {
          // A buffer without its terminating zero is read no further than its length.
          const size_t cap = value->buflen > 0 ? static_cast<size_t>(value->buflen) : 0;
          // With no positive length given, the text must end in a zero, since strlen then finds
          // its end.
          c->text_value.assign(
              value->buf, value->buflen > 0 ? strnlen(value->buf, cap) : std::strlen(value->buf));
        }
      } else if (has_items(*c)) {
        // A float index is cut toward zero before clamping, so 1.9 picks item 1.
        c->int_value =
            clamp_index(*c, value->type == LWT_FLOAT ? static_cast<int>(value->fltv) : value->intv);
      } else {
        c->int_value = value->intv;
      }
      break;
    case CTL_X:
      c->x = value->intv;
      break;
    case CTL_Y:
      c->y = value->intv;
      break;
    case CTL_USERDATA:
      c->user_data = value->ptr;
      break;
    case CTL_USEREVENT:
      c->event = reinterpret_cast<LWCtlEventFunc>(value->ptr);
      break;
    default:
      // Unknown attributes, among them the width, height and label that ctl_get can read, change
      // nothing, so the front is not told.
      return;
  }
  changed(*c->panel);
}

// Reads the label, items and vertical flag, so these must be filled in before the call. A missing
// or nonpositive width in the description falls back to a default for the class.
void size_control(Control &c, const LWControlDesc *desc) {
  const int label_w = c.label.empty() ? 0 : text_width_of(c.label.c_str()) + 4;
  const int desc_w = desc != nullptr ? desc->width : 0;
  c.h = 20;
  if (c.ctl_class == "NumControl" || c.ctl_class == "FloatControl") {
    c.w = label_w + 70;
  } else if (c.ctl_class == "PopupControl") {
    c.w = label_w + (desc_w > 0 ? desc_w : 100);
  } else if (c.ctl_class == "DirControl") {
    // The width is in characters here: the default 30 gives 30 * 6 + 20 = 200 pixels, plus the
    // label.
    c.w = label_w + (desc_w > 0 ? desc_w : 30) * 6 + 20;
  } else if (c.ctl_class == "ButtonControl") {
    // The label sits on the button itself, so label_w is not added.
    c.w = desc_w > 0 ? desc_w : text_width_of(c.label.c_str()) + 20;
  } else if (c.ctl_class == "ChoiceControl") {
    int widest = 0, total = 0;
    for (const auto &item : c.items) {
      const int w = text_width_of(item.c_str()) + 16;
      widest = std::max(widest, w);
      total += w;
    }
    // At 6 pixels a byte, the items On and Off need 28 and 34 pixels: side by side they make 62 x
    // 20, stacked 34 x 40. An empty stacked choice still gets one row.
    c.w = label_w + (c.vertical ? widest : total);
    c.h = c.vertical ? 20 * std::max<int>(1, static_cast<int>(c.items.size())) : 20;
  } else if (c.ctl_class == "CanvasControl") {
    const int h = desc != nullptr && desc->height > 0 ? desc->height : 100;
    // Without a width the canvas is square; without a height that is 100 x 100.
    c.w = desc_w > 0 ? desc_w : h;
    c.h = h;
  }
}

/* ---- Panel services ------------------------------------------------------------------- */

LWPanelID pan_create(const char *title, LWPanelFuncs *) {
  auto *panel = new LWPanel();
  panel->title = title != nullptr ? title : "";
  g_panels.push_back(panel);
  return panel;
}

void pan_destroy(LWPanelID panel) {
  auto it = std::find(g_panels.begin(), g_panels.end(), panel);
  if (it == g_panels.end()) return;
  g_panels.erase(it);
  delete panel;
}

// A blocking open returns when the front's run_panel does; a nonblocking one just marks the panel
// open. A result of 0 stands for Cancel as well as for a dead handle, no front, or a panel already
// up.
int pan_open(LWPanelID panel, int flags) {
  if (!alive(panel)) return 0;
  panel->open_flags = flags;
  if ((flags & PANF_BLOCKING) == 0) {
    // Without the blocking flag the panel stays up and the call returns at once.
    panel->is_open = true;
    return 1;
  }
  Front *f = front();
  if (f == nullptr || panel->is_open) return 0;
  panel->is_open = true;
  const int result = f->run_panel(*panel);
  // The module may have destroyed the panel from one of its callbacks.
  if (!alive(panel)) return result;
  // Reached only with a live panel. The front's answer is reduced to 0 or 1 and kept for
  // PAN_RESULT.
  panel->is_open = false;
  panel->result = result != 0 ? 1 : 0;
  return panel->result;
}

void pan_close(LWPanelID panel) {
  if (alive(panel)) panel->is_open = false;
}

// The caller's variable must match the attribute: an int for most, a const char pointer for the
// title, a void pointer for the user data. A dead handle or unknown attribute leaves it untouched.
void pan_get(LWPanelID panel, int attribute, void *value) {
  if (!alive(panel) || value == nullptr) return;
  int *iv = static_cast<int *>(value);
  switch (attribute) {
    case PAN_X:
      *iv = panel->x;
      break;
    case PAN_Y:
      *iv = panel->y;
      break;
    case PAN_W:
      *iv = panel->w;
      break;
    case PAN_H:
      *iv = panel->h;
      break;
    case PAN_KEEP_FRONT:
      *iv = panel->keep_front;
      break;
    case PAN_RESULT:
      *iv = panel->result;
      break;
    // The pointer leads into the panel's own title and dies with the panel.
    case PAN_TITLE:
      *static_cast<const char **>(value) = panel->title.c_str();
      break;
    case PAN_USERDATA:
      *static_cast<void **>(value) = panel->user_data;
      break;
    default:
      break;
  }
}

// Attributes are passed by address, callbacks and user data as the pointer itself.
void pan_set(LWPanelID panel, int attribute, void *value) {
  if (!alive(panel)) return;
  // Only these carry an int; a callback's "value" is the function itself, not readable data.
  const bool by_int = attribute == PAN_X || attribute == PAN_Y || attribute == PAN_W ||
                      attribute == PAN_H || attribute == PAN_KEEP_FRONT;
  const int iv = by_int && value != nullptr ? *static_cast<const int *>(value) : 0;
  switch (attribute) {
    case PAN_X:
      panel->x = iv;
      break;
    case PAN_Y:
      panel->y = iv;
      break;
    case PAN_W:
      // Bounds the image that ensure_panel_image allocates: 9000 becomes 8192, and a negative size
      // becomes 0.
      panel->w = std::clamp(iv, 0, 8192);
      break;
    case PAN_H:
      panel->h = std::clamp(iv, 0, 8192);
      break;
    case PAN_KEEP_FRONT:
      panel->keep_front = iv;
      break;
    case PAN_USERDATA:
      // Stored as given and passed back to the draw and mouse callbacks; the panel does not own
      // it.
      panel->user_data = value;
      break;
    case PAN_USERDRAW:
      panel->draw = reinterpret_cast<LWPanDrawFunc>(value);
      break;
    case PAN_MOUSEBUTTON:
      panel->mouse_button = reinterpret_cast<LWPanMouseFunc>(value);
      break;
    case PAN_MOUSEMOVE:
      panel->mouse_move = reinterpret_cast<LWPanMouseFunc>(value);
      break;
    default:
      break;
  }
}

LWControl *pan_add_control(LWPanelID panel, const char *control_class, const LWControlDesc *desc,
                           const char *label) {
  static const char *const known[] = {"PopupControl", "DirControl",   "ChoiceControl",
                                      "NumControl",   "FloatControl", "ButtonControl",
                                      "CanvasControl"};
  // The class name must match exactly, including case; an unknown one gives null and adds no
  // control.
  if (!alive(panel) || control_class == nullptr) return nullptr;
  if (std::none_of(std::begin(known), std::end(known),
                   [&](const char *k) { return std::strcmp(k, control_class) == 0; }))
    return nullptr;
  auto c = std::make_unique<Control>();
  c->lw.draw = ctl_draw;
  c->lw.get = ctl_get;
  c->lw.set = ctl_set;
  c->lw.priv = c.get();
  c->panel = panel;
  // Numbers run from 1 in creation order. Controls are not removed singly, so a number stays
  // unique within its panel.
  c->number = static_cast<int>(panel->controls.size()) + 1;
  c->ctl_class = control_class;
  c->label = label != nullptr ? label : "";
  // The item list ends at a null pointer, and reading stops after 256 items. The texts are copied,
  // so the module's array is not needed afterwards.
  if (desc != nullptr) {
    c->vertical = desc->vertical != 0;
    if (desc->items != nullptr)
      for (const char **item = desc->items; *item != nullptr && c->items.size() < 256; item++)
        c->items.emplace_back(*item);
  }
  // The record is complete at this point except for its place.
  size_control(*c, desc);
  // New controls go below the last one until the module places them.
  int bottom = 0;
  for (const auto &other : panel->controls) bottom = std::max(bottom, other->y + other->h);
  c->x = 0;
  c->y = bottom;
  // The vector may move its pointers as it grows, but each Control stays where it was allocated,
  // so the returned address holds until the panel is destroyed.
  panel->controls.push_back(std::move(c));
  return &panel->controls.back()->lw;
}

LWPanelFuncs g_funcs = {pan_create, pan_destroy,     pan_open,      pan_close, pan_get,
                        pan_set,    pan_add_control, &g_draw_funcs, nullptr,   nullptr};

}  // namespace

// Refreshes globalFun from the current host each time, as it is not known when the static record
// is built.
LWPanelFuncs *panel_services() {
  if (Host *host = current_host()) g_funcs.globalFun = host->global_function();
  return &g_funcs;
}

// A copy, so the walk survives panels being created or destroyed meanwhile; its pointers are not
// kept valid by that.
std::vector<Panel *> live_panels() {
  return g_panels;
}

bool panel_alive(const Panel *panel) {
  return alive(panel);
}

void ensure_panel_image(Panel &panel) {
  const int w = std::max(panel.w, 0), h = std::max(panel.h, 0);
  // At an unchanged size the pixels stay, which lets several boxes add up in one image. A change
  // of either dimension discards them and starts from the background: 200 x 100 takes 60000 bytes.
  if (panel.image_w == w && panel.image_h == h &&
      panel.image.size() == static_cast<size_t>(w) * h * 3)
    return;
  uint8_t bg[3];
  background_rgb(bg);
  panel.image_w = w;
  panel.image_h = h;
  fill_rgb(panel.image, static_cast<size_t>(w) * h, bg);
}

void destroy_all_panels() {
  for (Panel *p : g_panels) delete p;
  g_panels.clear();
}

/* ---- Input ------------------------------------------------------------------------------ */

void panel_draw(Panel &panel) {
  // Texts are dropped so that ones no longer painted disappear. The image is not erased at an
  // unchanged size, so the callback paints over the earlier pixels.
  panel.texts.clear();
  ensure_panel_image(panel);
  if (panel.draw != nullptr) panel.draw(&panel, panel.user_data, DR_RENDER);
  // The callback may have destroyed the panel, and telling the front about it would then use a
  // deleted record.
  if (alive(&panel)) changed(panel);
}

void panel_pixel(const Panel &panel, int x, int y, uint8_t rgb[3]) {
  // Checked against the image, not the panel's size, so a panel whose image was not made yet reads
  // as black.
  if (x < 0 || y < 0 || x >= panel.image_w || y >= panel.image_h) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  // Rows follow each other with three bytes a pixel: in a 200-pixel-wide image, (3, 2) starts at
  // (2 * 200 + 3) * 3 = 1209.
  const uint8_t *p = &panel.image[(static_cast<size_t>(y) * panel.image_w + x) * 3];
  std::copy(p, p + 3, rgb);
}

static void fire(Control &control) {
  if (control.event != nullptr) control.event(&control.lw, control.user_data);
}

// Each branch checks the text before it stores anything, and fail returns at once, so a refused
// text leaves the value alone and runs no event.
bool control_type(Control &c, const std::string &text, std::string *error) {
  auto fail = [&](const std::string &why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (c.ctl_class == "NumControl") {
    int v = 0;
    if (!parse_int(text, &v)) return fail("\"" + text + "\" is not a whole number");
    c.int_value = v;
  } else if (c.ctl_class == "FloatControl") {
    double v = 0.0;
    if (!parse_float(text, &v)) return fail("\"" + text + "\" is not a number");
    c.float_value = v;
  } else if (c.ctl_class == "DirControl") {
    c.text_value = text;
  } else if (has_items(c)) {
    const std::string wanted = trim(text);
    int index = -1;
    // Texts are compared before the index is tried, so an item reading 2 wins over the item at
    // index 2. Among equal texts the last one is taken.
    for (size_t i = 0; i < c.items.size(); i++)
      if (trim(c.items[i]) == wanted) index = static_cast<int>(i);
    if (index < 0 && parse_int(text, &index) &&
        (index < 0 || index >= static_cast<int>(c.items.size())))
      return fail("no item " + text + " (there are " + std::to_string(c.items.size()) + ")");
    if (index < 0) {
      std::string list;
      for (const auto &item : c.items) list += (list.empty() ? "" : ", ") + quote(trim(item));
      return fail("no item \"" + wanted + "\" (items: " + list + ")");
    }
    c.int_value = index;
  } else if (c.ctl_class == "ButtonControl") {
    return fail("a button takes no value: press it");
  } else {
    return fail("a " + c.ctl_class + " takes no typed value");
  }
  // Store, tell the front, then fire: the event sees the new value, and nothing touches the
  // control afterwards, since the event may destroy its panel.
  changed(*c.panel);
  fire(c);
  return true;
}

void control_press(Control &control) {
  fire(control);
}

bool panel_mouse(Panel &panel, int kind, int qualifiers, int x, int y) {
  if ((panel.open_flags & PANF_MOUSETRAP) == 0) return false;
  // Moves pass the qualifiers on unchanged, while a press or release has the press bit set or
  // cleared to match.
  if (kind == 1) {
    if (panel.mouse_move != nullptr) panel.mouse_move(&panel, panel.user_data, qualifiers, x, y);
    return true;
  }
  if (kind == 0)
    qualifiers |= MOUSE_DOWN;
  else
    qualifiers &= ~MOUSE_DOWN;
  if (panel.mouse_button != nullptr) panel.mouse_button(&panel, panel.user_data, qualifiers, x, y);
  return true;
}

// Texts and items come back quoted, numbers bare. Buttons and canvases have no value and give an
// empty string.
std::string control_value_text(const Control &c) {
  if (c.ctl_class == "NumControl") return std::to_string(c.int_value);
  if (c.ctl_class == "FloatControl") return format_float(c.float_value);
  if (c.ctl_class == "DirControl") return quote(c.text_value);
  if (has_items(c)) {
    // An index with no item behind it is shown as the bare number; a choice without items gives 0.
    if (c.int_value >= 0 && c.int_value < static_cast<int>(c.items.size()))
      return quote(c.items[c.int_value]);
    return std::to_string(c.int_value);
  }
  return "";
}

}  // namespace modeler
