/*
 * Turns a panel into text lines on a stream: both dump functions build their own title line and
 * share dump_lines, which formats each control through control_dump_line and, for a closed panel,
 * skips the buttons and canvases.
 */
#include "modeler/services/panel_dump.h"

#include "modeler/services/control_names.h"
#include "modeler/services/value_text.h"

namespace modeler {

namespace {

bool holds_value(const Control &control) {
  return control.kind != ControlKind::button && control.kind != ControlKind::canvas;
}

void dump_lines(std::FILE *out, const std::string &title_line, const Panel &panel,
                bool values_only) {
  std::fprintf(out, "%s\n", title_line.c_str());
  for (const auto &c : panel.controls)
    if (!values_only || holds_value(*c))
      std::fprintf(out, "%s\n", control_dump_line(panel, *c).c_str());
  // Flushed so that a reader on a pipe gets the whole panel at once.
  std::fflush(out);
}

}  // namespace

std::string control_dump_line(const Panel &panel, const Control &control) {
  // Control 3 named Size with value 5 gives "#3 Size = 5", or "#3 = 5" when nothing names it; a
  // ghosted one ends in " (ghosted)".
  std::string line = "#" + std::to_string(control.number);
  const std::string name = control_name_text(panel, control);
  if (!name.empty()) line += " " + name;
  if (control.kind == ControlKind::button)
    line += " (button)";
  else if (control.kind == ControlKind::canvas)
    line += " (canvas)";
  else
    line += " = " + control_value_text(control);
  if (control.ghosted) line += " (ghosted)";
  return line;
}

void dump_panel(std::FILE *out, const Panel &panel) {
  dump_lines(out, "panel " + quote(panel.title), panel, false);
}

void dump_closed_panel(std::FILE *out, const Panel &panel, int result) {
  dump_lines(out, "panel " + quote(panel.title) + (result ? " OK" : " Cancel"), panel, true);
}

}  // namespace modeler
