// What a person does to a panel: types into a control, presses a button, uses the mouse.
#include "modeler/services/panel_internals.h"
#include "modeler/services/panels.h"
#include "modeler/services/value_text.h"

namespace modeler {

namespace {

void fire(Control &control) {
  if (control.event != nullptr) control.event(&control.lw, control.user_data);
}

// A choice's item by its text (blanks around it ignored) or by its index.
bool type_item(Control &c, const std::string &text, std::string *why) {
  const std::string wanted = trim(text);
  int index = -1;
  // The loop runs to the end, so of several items with the same trimmed text the last one is
  // chosen.
  for (size_t i = 0; i < c.items.size(); i++)
    if (trim(c.items[i]) == wanted) index = static_cast<int>(i);
  // The index is tried after the texts, so a numeric item wins over a position: with the items 1,
  // 2 and 4, typing 2 picks index 1, not index 2.
  if (index < 0 && parse_int(text, &index) &&
      (index < 0 || index >= static_cast<int>(c.items.size()))) {
    *why = "no item " + text + " (there are " + std::to_string(c.items.size()) + ")";
    return false;
  }
  if (index < 0) {
    std::string list;
    for (const auto &item : c.items) list += (list.empty() ? "" : ", ") + quote(trim(item));
    *why = "no item \"" + wanted + "\" (items: " + list + ")";
    return false;
  }
  c.int_value = index;
  return true;
}

}  // namespace

// Each parsed kind goes through a local or type_item and is stored on success, so a misfit leaves
// the control as it was and neither the front nor the module hears of it.
bool control_type(Control &c, const std::string &text, std::string *error) {
  std::string why;
  bool fits = true;
  switch (c.kind) {
    case ControlKind::number: {
      int v = 0;
      fits = parse_int(text, &v);
      if (fits)
        c.int_value = v;
      else
        why = "\"" + text + "\" is not a whole number";
      break;
    }
    case ControlKind::floating: {
      double v = 0.0;
      fits = parse_float(text, &v);
      if (fits)
        c.float_value = v;
      else
        why = "\"" + text + "\" is not a number";
      break;
    }
    case ControlKind::dir:
      c.text_value = text;
      break;
    case ControlKind::popup:
    case ControlKind::choice:
      fits = type_item(c, text, &why);
      break;
    case ControlKind::button:
      fits = false;
      why = "a button takes no value: press it";
      break;
    case ControlKind::canvas:
      fits = false;
      why = std::string("a ") + control_class_name(c.kind) + " takes no typed value";
      break;
  }
  if (!fits) {
    if (error != nullptr) *error = why;
    return false;
  }
  // The value is already stored, so the front and the module's event both see the new one. The
  // event comes last because a callback may destroy the panel, and the control with it.
  tell_panel_changed(*c.panel);
  fire(c);
  return true;
}

void control_press(Control &control) {
  fire(control);
}

// The flags are those of the latest pan_open; a panel not opened yet has none set and takes no
// mouse input. True means the panel tracks the mouse, even when no callback is set.
bool panel_mouse(Panel &panel, int kind, int qualifiers, int x, int y) {
  if ((panel.open_flags & PANF_MOUSETRAP) == 0) return false;
  if (kind == 1) {
    if (panel.mouse_move != nullptr) panel.mouse_move(&panel, panel.user_data, qualifiers, x, y);
    return true;
  }
  // The press bit is forced both ways, so a release reports it cleared even if the caller passed
  // it set.
  if (kind == 0)
    qualifiers |= MOUSE_DOWN;
  else
    qualifiers &= ~MOUSE_DOWN;
  if (panel.mouse_button != nullptr) panel.mouse_button(&panel, panel.user_data, qualifiers, x, y);
  return true;
}

}  // namespace modeler
