/*
 * host_start.h - how either front starts the host, written once.
 *
 * Before its first run a front loads the module the options name (--module, or orogena.so
 * beside the executable), finds its "CommandSequence" server by the options' server name, and
 * makes the host over itself with the options' images folder, save options and withheld
 * services:
 *
 *   HostStart start;
 *   if (!start_module(options, "modeler", &start)) return status;  // the reason is printed
 *   ... the front ...
 *   std::unique_ptr<Host> host = start_host(front, options);
 *   start.module->activate(*start.server, LW_COMMAND_VERSION, host->global_function(), ...);
 *
 * Each front keeps its own exit status for a start that fails.
 */
#ifndef MODELER_HOST_START_H
#define MODELER_HOST_START_H

#include <memory>
#include <string>

#include "modeler/host_options.h"
#include "modeler/module_loader.h"
#include "modeler/services/host.h"

namespace modeler {

struct HostStart {
  std::unique_ptr<Module> module;
  const LWServerRecord *server = nullptr;  // the module's command server
};

// Loads the module and finds its command server. False, with "PROGRAM: REASON" on stderr,
// when the module does not load or has no such server.
bool start_module(const HostOptions &options, const std::string &program, HostStart *start);

// The host over `front`, set up as the options ask.
std::unique_ptr<Host> start_host(Front &front, const HostOptions &options);

// The process's working directory, "." when it cannot be known: the host's current
// directory.
std::string working_directory();

}  // namespace modeler

#endif
