// A control's record: its kind, its size, and the attributes the module gets and sets.
#include <algorithm>
#include <cstring>

#include "modeler/services/panel_internals.h"
#include "modeler/services/panels.h"
#include "modeler/services/value_text.h"

namespace modeler {

namespace {

struct KindName {
  ControlKind kind;
  const char *name;
};

// This table is read both ways, from class name to kind and back, so a kind missing here cannot be
// created by name and prints an empty class name.
const KindName kKindNames[] = {
    {ControlKind::popup, "PopupControl"},    {ControlKind::dir, "DirControl"},
    {ControlKind::choice, "ChoiceControl"},  {ControlKind::number, "NumControl"},
    {ControlKind::floating, "FloatControl"}, {ControlKind::button, "ButtonControl"},
    {ControlKind::canvas, "CanvasControl"},
};

// The module holds a pointer to the lw record, and the cast reuses that address unchanged. It is
// right only while lw sits at the very start of Control.
Control *control_of(LWControl *lw) {
  return reinterpret_cast<Control *>(lw);
}

// With three items, 7 becomes 2 and -1 becomes 0. The empty list is handled first because
// std::clamp needs an upper bound that is not below the lower one.
int clamp_index(const Control &c, int index) {
  if (c.items.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(c.items.size()) - 1);
}

// A bounded copy into the module's buffer, always terminated.
void copy_text(const std::string &text, LWValue *value) {
  // Without a buffer or a positive length nothing is written, though the caller still sets the
  // value's type.
  if (value->buf == nullptr || value->buflen <= 0) return;
  // One byte is kept for the terminator: with a length of 8, a text of 10 characters is cut to 7
  // and the zero goes to index 7.
  const size_t n = std::min(text.size(), static_cast<size_t>(value->buflen) - 1);
  std::memcpy(value->buf, text.data(), n);
  value->buf[n] = '\0';
}

void ctl_draw(LWControl *lw, int mode) {
  Control *c = control_of(lw);
  if (mode == DR_GHOST)
    c->ghosted = true;
  else if (mode == DR_RENDER)
    c->ghosted = false;
  // The front hears of the call in any mode, including those that leave the ghosted state as it
  // is.
  tell_panel_changed(*c->panel);
}

// The type written into the value tells the module which member to read. An attribute not handled
// here comes back as LWT_NULL, leaving the other members as the caller had them.
void ctl_get(LWControl *lw, int attribute, LWValue *value) {
  Control *c = control_of(lw);
  if (value == nullptr) return;
  switch (attribute) {
    case CTL_VALUE:
      // The kind chooses the storage: floating controls use float_value, dir controls text_value,
      // and the remaining kinds share int_value. ctl_set makes the same split, so the two must be
      // changed together.
      if (c->kind == ControlKind::floating) {
        value->type = LWT_FLOAT;
        value->fltv = c->float_value;
      } else if (c->kind == ControlKind::dir) {
        value->type = LWT_STRING;
        copy_text(c->text_value, value);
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
      copy_text(c->label, value);
      break;
    default:
      value->type = LWT_NULL;
  }
}

void ctl_set(LWControl *lw, int attribute, const LWValue *value) {
  Control *c = control_of(lw);
  if (value == nullptr) return;
  switch (attribute) {
    case CTL_VALUE:
      if (c->kind == ControlKind::floating) {
        // An integer is accepted for a floating control and converted; with another type the float
        // member is read.
        c->float_value = value->type == LWT_INTEGER ? value->intv : value->fltv;
      } else if (c->kind == ControlKind::dir) {
        if (value->buf == nullptr) {
          c->text_value.clear();
        } else {
          // A buffer without its terminating zero is read no further than its length.
          const size_t cap = value->buflen > 0 ? static_cast<size_t>(value->buflen) : 0;
          c->text_value.assign(
              value->buf, value->buflen > 0 ? strnlen(value->buf, cap) : std::strlen(value->buf));
        }
      } else if (control_has_items(*c)) {
        // The index is limited to the items so that a stored choice can be used to look one up. A
        // float is cut toward zero first, so 1.9 selects item 1.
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
    // Attributes that cannot be set, such as the width, height and label that ctl_get reports,
    // leave here without telling the front, as nothing changed.
    default:
      return;
  }
  tell_panel_changed(*c->panel);
}

// Sizes follow from the kind, the label and the items, which must be filled in before the call.
// The description may be null, and a width or height that is not positive gives way to a default.
void size_control(Control &c, const LWControlDesc *desc) {
  // At 6 pixels a character the label "Scale" takes 30 + 4 = 34 pixels, which makes a number
  // control 104 wide. An empty label takes no room, not even the gap.
  const int label_w = c.label.empty() ? 0 : host_text_width(c.label.c_str()) + 4;
  const int desc_w = desc != nullptr ? desc->width : 0;
  c.h = 20;
  switch (c.kind) {
    case ControlKind::number:
    case ControlKind::floating:
      c.w = label_w + 70;
      break;
    case ControlKind::popup:
      c.w = label_w + (desc_w > 0 ? desc_w : 100);
      break;
    case ControlKind::dir:
      // Here the described width is multiplied by 6, so it counts characters, while popups,
      // buttons and canvases take theirs as pixels. The default of 30 gives 200 pixels plus the
      // label.
      c.w = label_w + (desc_w > 0 ? desc_w : 30) * 6 + 20;
      break;
    case ControlKind::button:
      c.w = desc_w > 0 ? desc_w : host_text_width(c.label.c_str()) + 20;
      break;
    // At 6 pixels a character, items "Zoom" and "Move" need 4 * 6 + 16 = 40 pixels each. Side by
    // side they take 80 by 20, stacked 40 by 40. A vertical choice without items still gets the
    // height of one row.
    case ControlKind::choice: {
      int widest = 0, total = 0;
      for (const auto &item : c.items) {
        const int w = host_text_width(item.c_str()) + 16;
        widest = std::max(widest, w);
        total += w;
      }
      c.w = label_w + (c.vertical ? widest : total);
      c.h = c.vertical ? 20 * std::max<int>(1, static_cast<int>(c.items.size())) : 20;
      break;
    }
    case ControlKind::canvas: {
      const int h = desc != nullptr && desc->height > 0 ? desc->height : 100;
      // A canvas described by its height alone becomes a square of that height.
      c.w = desc_w > 0 ? desc_w : h;
      c.h = h;
      break;
    }
  }
}

}  // namespace

// The comparison is exact, case included. On false the caller's kind is left untouched.
bool control_kind_of(const char *control_class, ControlKind *kind) {
  if (control_class == nullptr) return false;
  for (const KindName &k : kKindNames)
    if (std::strcmp(k.name, control_class) == 0) {
      *kind = k.kind;
      return true;
    }
  return false;
}

const char *control_class_name(ControlKind kind) {
  for (const KindName &k : kKindNames)
    if (k.kind == kind) return k.name;
  return "";
}

bool control_has_items(const Control &c) {
  return c.kind == ControlKind::popup || c.kind == ControlKind::choice;
}

LWControl *add_panel_control(Panel &panel, ControlKind kind, const LWControlDesc *desc,
                             const char *label) {
  auto c = std::make_unique<Control>();
  c->lw.draw = ctl_draw;
  c->lw.get = ctl_get;
  c->lw.set = ctl_set;
  c->lw.priv = c.get();
  c->panel = &panel;
  // Numbers start at 1 and follow the order of creation; the count is taken before this control
  // joins the list.
  c->number = static_cast<int>(panel.controls.size()) + 1;
  c->kind = kind;
  c->label = label != nullptr ? label : "";
  if (desc != nullptr) {
    c->vertical = desc->vertical != 0;
    // The item list ends at a null pointer, and no more than 256 entries are taken. The texts are
    // copied, so the module's array is not needed afterwards.
    if (desc->items != nullptr)
      for (const char **item = desc->items; *item != nullptr && c->items.size() < 256; item++)
        c->items.emplace_back(*item);
  }
  size_control(*c, desc);
  // New controls go below the last one until the module places them.
  int bottom = 0;
  // The new control is not in the list yet, so its own height does not count. If the lowest edge
  // of the others is at 45, it starts at y 45; in an empty panel it starts at 0.
  for (const auto &other : panel.controls) bottom = std::max(bottom, other->y + other->h);
  c->x = 0;
  c->y = bottom;
  panel.controls.push_back(std::move(c));
  // The list owns the control through a pointer, so this address stays good when the list grows
  // and moves its entries.
  return &panel.controls.back()->lw;
}

std::string control_value_text(const Control &c) {
  switch (c.kind) {
    case ControlKind::number:
      return std::to_string(c.int_value);
    case ControlKind::floating:
      return format_float(c.float_value);
    case ControlKind::dir:
      return quote(c.text_value);
    case ControlKind::popup:
    case ControlKind::choice:
      // An index with no item behind it, as in a popup without items, is printed as a plain number
      // instead of being looked up.
      if (c.int_value >= 0 && c.int_value < static_cast<int>(c.items.size()))
        return quote(c.items[c.int_value]);
      return std::to_string(c.int_value);
    case ControlKind::button:
    case ControlKind::canvas:
      break;
  }
  return "";
}

}  // namespace modeler
