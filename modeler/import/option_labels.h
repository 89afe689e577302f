/*
 * option_labels.h - the controls of Orogena's "Advanced option" panel that `--option`
 * reaches, with what each takes, so that a wrong label or value is refused before any work
 * and the user is shown the labels that exist.
 *
 * The labels, what each takes and the switch that enables it are the module's facts
 * (orogena/host/orogena_facts.h), read here, never restated. A control that the panel enables
 * only while a switch is on names that switch (`needs`), so that the import can set switches
 * first and say which one is off.
 */
#ifndef MODELER_IMPORT_OPTION_LABELS_H
#define MODELER_IMPORT_OPTION_LABELS_H

#include <string>

namespace modeler {

enum class OptionKind { on_off, whole, number, text, file, colour };

struct OptionLabel {
  const char *label;
  OptionKind kind;
  int lo, hi;        /* whole numbers only */
  const char *needs; /* the switch that enables the control, or null */
};

/* The control whose label matches `name` (letter case and blanks at either end ignored);
 * null when there is none. */
const OptionLabel *find_option_label(const std::string &name);

/* Whether `value` fits the control; false with a reason such as "takes 0 or 1". */
bool check_option_value(const OptionLabel &option, const std::string &value, std::string *reason);

/* The label of the form's value `id` (OPT_TEXTURE, ... of orogena_facts.h); "" for none. */
const char *option_label(unsigned id);

/* Every label with what it takes: "Triangulation (0 or 1), Sea level (metres), ...". */
std::string option_labels_list();

}  // namespace modeler

#endif
