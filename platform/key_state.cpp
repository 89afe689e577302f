#include "platform/key_state.h"

namespace {
platform_key_state_fn g_source = nullptr;
}

extern "C" void platform_set_key_state_source(platform_key_state_fn source) {
  g_source = source;
}

extern "C" short platform_get_async_key_state(int virtual_key) {
  if (g_source != nullptr && g_source(virtual_key) != 0) return static_cast<short>(0x8000);
  return 0;
}
