/*
 * Formats a panel's controls as text, one line per control in the order the panel holds them, and
 * writes them under a title line.
 */
#include "modeler/batch/panel_dump.h"

#include "modeler/batch/control_names.h"
#include "modeler/services/value_text.h"

namespace modeler {

std::string control_dump_line(const Panel &panel, const Control &control) {
  std::string line = "#" + std::to_string(control.number);
  const std::string name = control_name_text(panel, control);
  if (!name.empty()) line += " " + name;
  // Buttons and canvases get a tag in place of a value; a ghosted value control numbered 3 could
  // read "#3 Grid = 50 (ghosted)".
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
  std::fprintf(out, "panel %s\n", quote(panel.title).c_str());
  for (const auto &c : panel.controls)
    std::fprintf(out, "%s\n", control_dump_line(panel, *c).c_str());
  std::fflush(out);
}

}  // namespace modeler
