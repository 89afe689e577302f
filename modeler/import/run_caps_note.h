/*
 * run_caps_note.h - what the module's caps made of the grid and texture resolution asked for.
 *
 * The area panel holds a range of points a side, and at OK a grid or texture finer than the
 * data's samples in the area takes the data's own counts. Those rules are the module's: the
 * host learns their outcome from the run report (RunCaps) and only words it, in the terms of
 * the arguments the user gave:
 *
 *   --grid 5 5 becomes 10 x 10: the panel takes 10 to 512 points a side
 */
#ifndef MODELER_IMPORT_RUN_CAPS_NOTE_H
#define MODELER_IMPORT_RUN_CAPS_NOTE_H

#include <string>
#include <vector>

#include "modeler/import/import_args.h"
#include "modeler/services/run_report.h"

namespace modeler {

/* One line for the grid and one for the texture when the run used another than the one
 * asked for; none when it kept them, or when the module sent no caps. */
std::vector<std::string> run_caps_notes(const ImportRequest &request, const RunCaps &caps);

}  // namespace modeler

#endif
