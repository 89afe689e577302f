/*
 * value_text.h - numbers and texts as a person types and reads them in the host's fields.
 */
#ifndef MODELER_SERVICES_VALUE_TEXT_H
#define MODELER_SERVICES_VALUE_TEXT_H

#include <string>

namespace modeler {

// Whole text an integer (blanks around allowed), within int range.
bool parse_int(const std::string &text, int *value);
// Whole text a finite decimal number.
bool parse_float(const std::string &text, double *value);
// The shortest text that reads back as the same double.
std::string format_float(double value);
// The text without blanks at either end.
std::string trim(const std::string &text);
// A text in double quotes, with " and \ escaped as the script reads them.
std::string quote(const std::string &text);

}  // namespace modeler

#endif
