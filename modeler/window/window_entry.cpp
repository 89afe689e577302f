// The one name the host looks up in this module (modeler/window_loader.h).
#include <type_traits>

#include "modeler/window/window_front.h"
#include "modeler/window_loader.h"

extern "C" __attribute__((visibility("default"))) int modeler_window_main(
    const modeler::HostOptions *options) {
  return modeler::run_windowed(*options);
}

static_assert(std::is_same<decltype(&modeler_window_main), modeler::WindowEntry>::value,
              "the entry must have the type the loader calls it with");
