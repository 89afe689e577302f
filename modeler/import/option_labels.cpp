#include "modeler/import/option_labels.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "orogena/host/orogena_facts.h"

namespace modeler {

namespace {

struct FormValue {
  unsigned id;
  const char *label, *control_class;
};

#define FORM_VALUE(id, label, name, control_class, data_type) {id, label, control_class},
const FormValue k_form[] = {OROGENA_OPTION_VALUES(FORM_VALUE)};
#undef FORM_VALUE

struct Enabled {
  unsigned by;
  std::vector<unsigned> ids;
};
#define ENABLED(on, ...) {on, {__VA_ARGS__}},
const Enabled k_enabled[] = {OROGENA_OPTION_SWITCHES(ENABLED)};
#undef ENABLED

struct Range {
  unsigned id;
  int lo, hi;
};
#define RANGE(id, lo, hi) {id, lo, hi},
const Range k_ranges[] = {OROGENA_OPTION_RANGES(RANGE)};
#undef RANGE

const char *label_of(unsigned id) {
  for (const FormValue &v : k_form)
    if (v.id == id) return v.label;
  return nullptr;
}

/* What --option takes for each of the form's values, in the form's order: the module's facts
 * put into the host's terms. The bars of the ramp are no option. */
std::vector<OptionLabel> build_labels() {
  std::vector<OptionLabel> labels;
  for (const FormValue &v : k_form) {
    if (std::strcmp(v.label, OROGENA_OPTION_BAR_LABEL) == 0) continue;
    const std::string kind = v.control_class;
    OptionLabel o{v.label, OptionKind::text, 0, 0, nullptr};
    if (kind == "iBoolean") {
      o.kind = OptionKind::on_off;
      o.hi = 1;
    } else if (kind == "integer") {
      o.kind = OptionKind::whole;
      for (const Range &r : k_ranges)
        if (r.id == v.id) o.lo = r.lo, o.hi = r.hi;
    } else if (kind == "float") {
      o.kind = OptionKind::number;
    } else if (kind == "sFileName") {
      o.kind = OptionKind::file;
    } else if (kind == "color") {
      o.kind = OptionKind::colour;
    }
    for (const Enabled &e : k_enabled)
      for (unsigned id : e.ids)
        if (id == v.id) o.needs = label_of(e.by);
    labels.push_back(o);
  }
  return labels;
}

const std::vector<OptionLabel> &labels() {
  static const std::vector<OptionLabel> all = build_labels();
  return all;
}

// Blanks inside the text are kept, and text of blanks alone becomes empty. The casts matter
// because isspace and tolower are undefined for negative char values.
std::string trimmed_lower(const std::string &text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  std::string out = text.substr(a, b - a);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole text must be one finite number, with blanks allowed around it: " 12 " passes, while
// "12m", "inf" and the overflowing "1e999" fail. *value is written even on failure.
bool read_number(const std::string &text, double *value) {
  const char *begin = text.c_str();
  char *end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an old error would refuse a good
  // number.
  errno = 0;
  *value = std::strtod(begin, &end);
  while (end != begin && std::isspace(static_cast<unsigned char>(*end))) ++end;
  return end != begin && *end == '\0' && errno == 0 && std::isfinite(*value);
}

std::string takes(const OptionLabel &o) {
  switch (o.kind) {
    case OptionKind::on_off:
      return "0 or 1";
    case OptionKind::whole:
      return std::to_string(o.lo) + " to " + std::to_string(o.hi);
    case OptionKind::number:
      return "metres";
    case OptionKind::text:
      return "a name";
    case OptionKind::file:
      return "a file";
    case OptionKind::colour:
      return "red green blue, each 0 to 1";
  }
  return "";
}

}  // namespace

const OptionLabel *find_option_label(const std::string &name) {
  const std::string wanted = trimmed_lower(name);
  for (const auto &o : labels())
    if (trimmed_lower(o.label) == wanted) return &o;
  return nullptr;
}

// reason must not be null; it is written only when the value is refused.
bool check_option_value(const OptionLabel &o, const std::string &value, std::string *reason) {
  double v = 0.0;
  switch (o.kind) {
    case OptionKind::on_off:
    case OptionKind::whole: {
      // The value is compared as a number, not as text: for 16 to 1024, "512.0" passes, while
      // "16.5" and "1025" fail.
      if (!read_number(value, &v) || v != std::floor(v) || v < o.lo || v > o.hi) {
        *reason = "\"" + std::string(o.label) + "\" takes " + takes(o) + ", not '" + value + "'";
        return false;
      }
      return true;
    }
    case OptionKind::number:
      if (!read_number(value, &v)) {
        *reason = "\"" + std::string(o.label) + "\" takes a number (metres), not '" + value + "'";
        return false;
      }
      return true;
    case OptionKind::text:
    case OptionKind::file:
      // Only emptiness is tested here; whether a file exists is not looked at.
      if (value.empty()) {
        *reason = "\"" + std::string(o.label) + "\" takes " + takes(o) + ", not an empty value";
        return false;
      }
      return true;
    case OptionKind::colour: {
      // Parts are split at white space, so "0.2 0.5 1" passes, "0.2,0.5,1" fails as one unreadable
      // part, and a fourth part is refused below.
      std::istringstream in(value);
      std::string part, extra;
      for (int k = 0; k < 3; ++k)
        if (!(in >> part) || !read_number(part, &v) || v < 0.0 || v > 1.0) {
          *reason = "\"" + std::string(o.label) + "\" takes " + takes(o) + ", not '" + value + "'";
          return false;
        }
      if (in >> extra) {
        *reason = "\"" + std::string(o.label) + "\" takes " + takes(o) + ", not '" + value + "'";
        return false;
      }
      return true;
    }
  }
  return true;
}

const char *option_label(unsigned id) {
  const char *label = label_of(id);
  return label != nullptr ? label : "";
}

std::string option_labels_list() {
  std::string out;
  for (const auto &o : labels())
    out += (out.empty() ? "" : ", ") + std::string(o.label) + " (" + takes(o) + ")";
  return out;
}

}  // namespace modeler
