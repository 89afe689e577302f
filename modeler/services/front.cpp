#include "modeler/services/front.h"

#include <cstring>

namespace modeler {

// A fixed 6-pixel cell: close to the host's small panel font, and the same on every machine.
int Front::text_width(const char *text) {
  return text != nullptr ? static_cast<int>(std::strlen(text)) * 6 : 0;
}

}  // namespace modeler
