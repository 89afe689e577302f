/*
 * window_loader.h - the windowed front, loaded only when a window is wanted.
 *
 * The windowed front (modeler/window: FLTK, X11, GL) is its own module, modeler_window.so
 * beside the executable, so that `modeler --batch`, `modeler import` and `--help` start
 * without any GUI library: those alone cost more than a whole import. The host loads the
 * module with dlopen and calls its one entry, which runs the windowed host to its end; the
 * module takes the host's services from the executable, which exports them.
 *
 *   if (options.script_path.empty()) return modeler::run_window_module(options);
 *
 * A module that is missing or does not load gives a one-line message on stderr, naming the
 * file and the reason, and the exit status EXIT_USAGE, as a host built without windows does.
 */
#ifndef MODELER_WINDOW_LOADER_H
#define MODELER_WINDOW_LOADER_H

#include <string>

#include "modeler/host_options.h"

namespace modeler {

// The module's entry, exported under this name with C linkage: runs the windowed host and
// gives the process exit status.
#define MODELER_WINDOW_ENTRY "modeler_window_main"
using WindowEntry = int (*)(const HostOptions *options);

// modeler_window.so in the executable's folder.
std::string window_module_path();

// Loads the module and runs its entry; the exit status.
int run_window_module(const HostOptions &options);

}  // namespace modeler

#endif
