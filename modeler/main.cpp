// modeler: the host stand-in. `modeler --batch SCRIPT` plays the host from a script;
// `modeler import ...` is the one-line import; without --batch the host opens its windows.
#include <cstdio>
#include <cstring>
#include <new>

#include "modeler/batch/batch_run.h"
#include "modeler/host_options.h"
#include "modeler/import/import_command.h"
#include "modeler/window_loader.h"
#include "platform/command_line.h"
#include "platform/exit_codes.h"
#include "platform/replace_file.h"

static int run(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "import") == 0)
    return import_command_main(argc - 1, argv + 1);
  modeler::HostOptions options;
  command_line::CommandLineStop stop;
  if (!modeler::parse_host_options(argc, argv, &options, &stop))
    return command_line::print_stop(stop);
  if (!options.script_path.empty()) return modeler::run_batch(options);
  return modeler::run_window_program(argc, argv);
}

int main(int argc, char **argv) {
  // A save cut short by Ctrl-C or a kill leaves no staged file behind.
  platform_replace_clean_up_on_signals();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fputs("modeler: out of memory; nothing was saved\n", stderr);
    return EXIT_OUT_OF_MEMORY;
  }
}
