// modeler-window: the host stand-in with real windows. `modeler` starts it, with its own
// arguments, when no script is given (modeler/window_loader.h); run alone it is the same host.
#include <cstdio>
#include <string>

#include "modeler/host_options.h"
#include "modeler/output_check.h"
#include "modeler/window/window_front.h"
#include "platform/command_line.h"
#include "platform/exit_codes.h"
#include "platform/replace_file.h"

int main(int argc, char **argv) {
  // A save cut short by Ctrl-C or a kill leaves no staged file behind.
  platform_replace_clean_up_on_signals();
  modeler::HostOptions options;
  command_line::CommandLineStop stop;
  if (!modeler::parse_host_options(argc, argv, &options, &stop))
    return command_line::print_stop(stop);
  if (!options.script_path.empty()) {
    std::fprintf(stderr, "modeler-window: a script runs without windows: modeler --batch %s\n",
                 options.script_path.c_str());
    return EXIT_USAGE;
  }
  // The windowed host saves when the user asks; a --save it could never honour is said now.
  std::string why;
  if (!options.save_path.empty()) {
    const int status = modeler::check_save_path(options.save_path, &why);
    if (status != EXIT_DONE) {
      std::fprintf(stderr, "modeler: --save: %s\n", why.c_str());
      return status;
    }
  }
  return modeler::run_windowed(options);
}
