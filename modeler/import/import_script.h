/*
 * import_script.h - the batch script that types an import request into the panels.
 *
 * The script opens the command once, types into the area panel the way a person would (data
 * type and directory first; each angle's seconds and minutes to 0, then its degrees, minutes
 * and seconds, then its hemisphere, so that the panel's normalisation after each field never
 * wraps a step of the way round to the other hemisphere;
 * X and Z scales before a geocentric mode ghosts them), fills the "Advanced option" panel
 * when options are given, and presses OK.
 *
 * Every value reaches its control byte for byte, whatever it holds (a folder name with a
 * newline, a quote, a backslash, a leading #): the script reads back to exactly the request.
 */
#ifndef MODELER_IMPORT_IMPORT_SCRIPT_H
#define MODELER_IMPORT_IMPORT_SCRIPT_H

#include <string>
#include <vector>

#include "modeler/batch/script.h"
#include "modeler/import/import_args.h"

namespace modeler {

/* The actions that type the request, each tagged (Action::source) with the argument as the
 * user typed it ("--center", "--option 'Sea level=12'"), or "" for an action of the import's
 * own; each numbered by the line of the script text that prints it. */
std::vector<Action> import_actions(const ImportRequest &request);

/* The actions as a script, as --show-script prints it: a heading line, then one action a
 * line. It reads back (parse_script) to the same actions. */
std::string script_text(const std::vector<Action> &actions);

/* The script of the request. When `line_args` is given, (*line_args)[N - 1] is the argument
 * that line N types, or "" for a line of the script's own. */
std::string import_script(const ImportRequest &request,
                          std::vector<std::string> *line_args = nullptr);

/* A script word: plain when it can be, else in double quotes with \", \\, \n and \r
 * standing for the bytes the script's reader would otherwise take as its own. */
std::string script_word(const std::string &text);

}  // namespace modeler

#endif
