#include "modeler/import/panel_readback.h"

#include "modeler/services/control_names.h"
#include "modeler/services/panels.h"
#include "modeler/services/value_text.h"

namespace modeler {

namespace {

/* The value a control shows, as a person would type it: a text or item without the quotes
 * and blanks the dump puts round it, a number as its shortest text. */
std::string shown_value(const Control &control) {
  switch (control.kind) {
    case ControlKind::number:
      return std::to_string(control.int_value);
    case ControlKind::floating:
      return format_float(control.float_value);
    case ControlKind::popup:
    case ControlKind::choice:
      if (control.int_value >= 0 && static_cast<size_t>(control.int_value) < control.items.size())
        return trim(control.items[static_cast<size_t>(control.int_value)]);
      return std::to_string(control.int_value);
    case ControlKind::dir:
      return control.text_value;
    case ControlKind::button:
    case ControlKind::canvas:
      break;
  }
  return "";
}

bool same_value(const std::string &typed, const std::string &shown) {
  if (trim(typed) == trim(shown)) return true;
  double a = 0, b = 0;
  return parse_float(typed, &a) && parse_float(shown, &b) && a == b;
}

}  // namespace

std::vector<std::string> panel_changes(const Panel &panel,
                                       const std::vector<BatchFront::TypedValue> &typed) {
  std::vector<std::string> notes;
  for (const BatchFront::TypedValue &t : typed) {
    if (t.control == nullptr) continue;
    const std::string shown = shown_value(*t.control);
    if (same_value(t.text, shown)) continue;
    const std::string &arg = t.source;
    std::string note = (arg.empty() ? std::string() : arg + ": ") + "the panel made " +
                       control_name_text(panel, *t.control) + " " + quote(t.text) + " into " +
                       quote(shown);
    notes.push_back(note);
  }
  return notes;
}

}  // namespace modeler
