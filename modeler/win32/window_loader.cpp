// The Windows build has no windowed host (FLTK is not there for Windows): a windowed run is
// refused with the same message and status as a host built without windows.
#include <cstdio>

#include "modeler/window_loader.h"
#include "platform/exit_codes.h"

namespace modeler {

std::string window_program_path() {
  return std::string();
}

int run_window_program(int, char **) {
  std::fprintf(stderr, "modeler: the Windows build has no windowed host\n");
  std::fprintf(stderr, "modeler: batch runs need no window: use --batch SCRIPT or import\n");
  return EXIT_USAGE;
}

}  // namespace modeler
