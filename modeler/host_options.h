/*
 * host_options.h - what the modeler command line tells the host, for either front.
 *
 *   modeler [--batch SCRIPT] [--save FILE] [--images DIR] [--module PATH] [--withhold NAME]...
 *
 * --module defaults to orogena.so beside the executable, --images to the working directory.
 * --withhold makes the global function give null for that service name (a host without it).
 */
#ifndef MODELER_HOST_OPTIONS_H
#define MODELER_HOST_OPTIONS_H

#include <string>
#include <vector>

namespace modeler {

struct HostOptions {
  std::string script_path;  // --batch; empty: the windowed front
  std::string save_path;    // --save: the mesh after the last run
  std::string images_dir;   // --images
  std::string module_path;  // --module
  std::vector<std::string> withheld_services;
  std::string server_name = "Orogena";  // the "CommandSequence" server that `run` activates
};

// Parses argv[1..]. False with a one-line reason for a bad command line.
bool parse_host_options(int argc, char **argv, HostOptions *options, std::string *error);

// The usage text.
const char *host_usage();

}  // namespace modeler

#endif
