/*
 * host_options.h - what the modeler command line tells the host, for either front.
 *
 *   modeler [--batch SCRIPT] [--save FILE] [--images DIR] [--module PATH] [--withhold NAME]...
 *           [--stl-base DEPTH] [--print-size MM [--base MM]] [--bands N] [-q] [--help]
 *           [--version]
 *
 * --module defaults to orogena.so beside the executable, --images to the working directory.
 * --withhold makes the global function give null for that service name (a host without it).
 * `modeler import ...` has a command line of its own (import/import_args.h).
 */
#ifndef MODELER_HOST_OPTIONS_H
#define MODELER_HOST_OPTIONS_H

#include <string>
#include <vector>

#include "modeler/mesh/host_mesh.h"

namespace CLI {
class App;
}  // namespace CLI

namespace command_line {
struct CommandLineStop;
}  // namespace command_line

namespace modeler {

struct HostOptions {
  std::string script_path;  // --batch; empty: the windowed front
  std::string save_path;    // --save: the mesh after the last run
  std::string images_dir;   // --images
  std::string module_path;  // --module
  std::vector<std::string> withheld_services;
  std::string server_name = "Orogena";  // the "CommandSequence" server that `run` activates
  bool quiet = false;                   // -q: no progress bar, no per-run summary
  double stl_base_depth = -1.0;         // --stl-base; negative: the writer's default
  double print_size_mm = 0.0;           // --print-size; 0: the print files keep metres
  double base_mm = -1.0;                // --base; negative: the writer's default
  int bands = 0;                        // --bands: the .3mf's elevation bands
};

// Parses argv[1..]. True to go on; false with *stop filled: --help, --version, or a bad
// command line (one line naming the argument).
bool parse_host_options(int argc, char **argv, HostOptions *options,
                        command_line::CommandLineStop *stop);

// --stl-base DEPTH, which `modeler` and `modeler import` both take.
void add_stl_base_option(CLI::App &app, double *depth);

// --print-size MM, --base MM and --bands N, which both take too (after --stl-base, which
// --base excludes; --base needs --print-size).
void add_print_options(CLI::App &app, double *print_size_mm, double *base_mm, int *bands);

// Whether the print options fit the file at SAVE_PATH (empty: not known yet): a print size
// and a base are for .stl and .3mf, bands for .3mf. False with the reason, naming the option.
bool check_print_options(const std::string &save_path, double print_size_mm, double base_mm,
                         int bands, std::string *why);

// The print settings as typed in the windowed host's Save ("Print size (mm)", "Base (mm)",
// "Bands"; an empty field is the default) put into *options for a save to SAVE_PATH, which
// leaves out what its format does not take (a print size for .obj, bands for .stl). A typed
// base replaces a --stl-base depth. False with the reason, naming the field; *options is then
// as it was.
bool print_fields_to_options(const std::string &size_mm, const std::string &base_mm,
                             const std::string &bands, const std::string &save_path,
                             MeshSaveOptions *options, std::string *why);

}  // namespace modeler

#endif
