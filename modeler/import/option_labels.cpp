#include "modeler/import/option_labels.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace modeler {

namespace {

const OptionLabel k_labels[] = {
    {"Triangulation", OptionKind::on_off, 0, 1, nullptr},
    {"Sea polygon", OptionKind::on_off, 0, 1, nullptr},
    {"Sea level", OptionKind::number, 0, 0, "Sea polygon"},
    {"Named surface", OptionKind::on_off, 0, 1, nullptr},
    {"Surface name on land", OptionKind::text, 0, 0, "Named surface"},
    {"Surface name on sea", OptionKind::text, 0, 0, "Named surface"},
    {"Maximum error", OptionKind::number, 0, 0, nullptr},
    {"Output vertex color", OptionKind::on_off, 0, 1, nullptr},
    {"Vertex Color Name", OptionKind::text, 0, 0, "Output vertex color"},
    {"Output texture", OptionKind::on_off, 0, 1, nullptr},
    {"Texture File", OptionKind::file, 0, 0, "Output texture"},
    {"Texture resolution", OptionKind::whole, 16, 1024, "Output texture"},
    {"UV Map Name", OptionKind::text, 0, 0, "Output texture"},
    {"High", OptionKind::colour, 0, 0, nullptr},
    {"Low", OptionKind::colour, 0, 0, nullptr},
    {"Sea", OptionKind::colour, 0, 0, nullptr},
};

std::string trimmed_lower(const std::string &text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  std::string out = text.substr(a, b - a);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool read_number(const std::string &text, double *value) {
  const char *begin = text.c_str();
  char *end = nullptr;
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
  for (const auto &o : k_labels)
    if (trimmed_lower(o.label) == wanted) return &o;
  return nullptr;
}

bool check_option_value(const OptionLabel &o, const std::string &value, std::string *reason) {
  double v = 0.0;
  switch (o.kind) {
    case OptionKind::on_off:
    case OptionKind::whole: {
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
      if (value.empty()) {
        *reason = "\"" + std::string(o.label) + "\" takes " + takes(o) + ", not an empty value";
        return false;
      }
      return true;
    case OptionKind::colour: {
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

std::string option_labels_list() {
  std::string out;
  for (const auto &o : k_labels)
    out += (out.empty() ? "" : ", ") + std::string(o.label) + " (" + takes(o) + ")";
  return out;
}

}  // namespace modeler
