// `modeler import`: the area panel played from the command line through the batch front.
#include "modeler/import/import_command.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "modeler/batch/batch_run.h"
#include "modeler/host_options.h"
#include "modeler/import/import_args.h"
#include "modeler/import/import_script.h"

int import_command_main(int argc, char **argv) {
  using namespace modeler;
  ImportRequest request;
  bool help = false;
  std::string error;
  // --show-script prints what would be typed, for a user who wants a batch script of their own.
  bool show_script = false;
  std::vector<char *> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::string(argv[i]) == "--show-script")
      show_script = true;
    else
      args.push_back(argv[i]);
  }
  if (!parse_import_args(static_cast<int>(args.size()), args.data(), &request, &help, &error)) {
    std::fprintf(stderr, "modeler import: %s (see modeler import --help)\n", error.c_str());
    return 2;
  }
  if (help) {
    std::fputs(import_usage(), stdout);
    std::fputs("  --show-script  print the batch script instead of running it\n", stdout);
    return 0;
  }
  const std::string script = import_script(request);
  if (show_script) {
    std::fputs(script.c_str(), stdout);
    return 0;
  }

  HostOptions options;
  options.save_path = request.save_path;
  options.images_dir = request.images_dir;
  options.module_path = request.module_path;
  const auto started = std::chrono::steady_clock::now();
  const int status = run_batch_text(options, script, "modeler import");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (status != 0) return status;
  std::printf("saved %s in %.2f s\n", request.save_path.c_str(), seconds);
  return 0;
}
