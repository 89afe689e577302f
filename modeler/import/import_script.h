/*
 * import_script.h - the batch script that types an import request into the panels.
 *
 * The script opens the command once, types into the area panel the way a person would (data
 * type and directory first, each angle's degrees, minutes and seconds before its hemisphere,
 * X and Z scales before a geocentric mode ghosts them), fills the "Advanced option" panel
 * when options are given, and presses OK.
 */
#ifndef MODELER_IMPORT_IMPORT_SCRIPT_H
#define MODELER_IMPORT_IMPORT_SCRIPT_H

#include <string>

#include "modeler/import/import_args.h"

namespace modeler {

std::string import_script(const ImportRequest &request);

/* A script word: quoted when it holds blanks, quotes, backslashes or a leading #. */
std::string script_word(const std::string &text);

}  // namespace modeler

#endif
