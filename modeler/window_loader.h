/*
 * window_loader.h - the windowed host, started only when a window is wanted.
 *
 * The windowed front (modeler/window: FLTK, X11, GL) is its own program, modeler-window beside
 * the executable, so that `modeler --batch`, `modeler import` and `--help` start without any
 * GUI library and with the C++ runtime linked in: a window library and a shared runtime each
 * cost more at start-up than a whole import. `modeler` hands a windowed run over by executing
 * that program with its own arguments; the process, its exit status and its standard streams
 * stay the same.
 *
 *   if (options.script_path.empty()) return modeler::run_window_program(argc, argv);
 *
 * A program that is missing or cannot be executed gives a one-line message on stderr, naming
 * the file and the reason, and the exit status EXIT_USAGE, as a host built without windows does.
 */
#ifndef MODELER_WINDOW_LOADER_H
#define MODELER_WINDOW_LOADER_H

#include <string>

namespace modeler {

// modeler-window in the executable's folder.
std::string window_program_path();

// Replaces this process with the windowed host, given ARGV; returns only when that fails, with
// the exit status.
int run_window_program(int argc, char **argv);

}  // namespace modeler

#endif
