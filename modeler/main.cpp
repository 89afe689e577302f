// modeler: the host stand-in. `modeler --batch SCRIPT` plays the host from a script;
// `modeler import ...` is the one-line import; without --batch the host opens its windows.
#include <cstdio>
#include <cstring>
#include <string>

#include "modeler/batch/batch_run.h"
#include "modeler/host_options.h"
#include "modeler/import/import_command.h"
#ifdef MODELER_HAVE_WINDOW
#include "modeler/window_loader.h"
#endif

int main(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "import") == 0)
    return import_command_main(argc - 1, argv + 1);
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(modeler::host_usage(), stdout);
    return 0;
  }
  modeler::HostOptions options;
  std::string why;
  if (!modeler::parse_host_options(argc, argv, &options, &why)) {
    std::fprintf(stderr, "modeler: %s\n%s", why.c_str(), modeler::host_usage());
    return 2;
  }
  if (!options.script_path.empty()) return modeler::run_batch(options);
#ifdef MODELER_HAVE_WINDOW
  return modeler::run_window_module(options);
#else
  std::fprintf(stderr,
               "modeler: the windowed host is not built in this version; use --batch SCRIPT\n");
  return 2;
#endif
}
