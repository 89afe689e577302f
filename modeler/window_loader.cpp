#include "modeler/window_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>

#include "modeler/module_loader.h"
#include "platform/exit_codes.h"

namespace modeler {

std::string window_module_path() {
  return beside_executable("modeler_window.so");
}

int run_window_module(const HostOptions &options) {
  const std::string path = window_module_path();
  // Never closed: FLTK and X11 register exit handlers that must find their code still there.
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char *why = dlerror();
    std::fprintf(stderr, "modeler: the windowed host cannot start: %s\n", why ? why : path.c_str());
    std::fprintf(stderr, "modeler: batch runs need no window: use --batch SCRIPT or import\n");
    return EXIT_USAGE;
  }
  auto entry = reinterpret_cast<WindowEntry>(dlsym(module, MODELER_WINDOW_ENTRY));
  if (entry == nullptr) {
    std::fprintf(stderr, "modeler: %s has no entry %s: not a window module of this host\n",
                 path.c_str(), MODELER_WINDOW_ENTRY);
    return EXIT_USAGE;
  }
  return entry(&options);
}

}  // namespace modeler
