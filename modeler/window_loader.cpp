#include "modeler/window_loader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "modeler/module_loader.h"
#include "platform/exit_codes.h"

namespace modeler {

std::string window_program_path() {
  return beside_executable("modeler-window");
}

int run_window_program(int argc, char **argv) {
  const std::string path = window_program_path();
  std::vector<char *> args(argv, argv + argc);
  args.push_back(nullptr);
  // Whatever this process wrote must not be written a second time by the next program.
  std::fflush(nullptr);
  execv(path.c_str(), args.data());
  const int error = errno;
  std::fprintf(stderr, "modeler: the windowed host cannot start: %s: %s\n", path.c_str(),
               std::strerror(error));
  std::fprintf(stderr, "modeler: batch runs need no window: use --batch SCRIPT or import\n");
  return EXIT_USAGE;
}

}  // namespace modeler
