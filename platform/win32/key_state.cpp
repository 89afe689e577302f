// The Escape key's state from GetAsyncKeyState, unless the hosting process answers (the batch
// host from its script, tests from a double).
#include "platform/key_state.h"

#include <windows.h>

namespace {
platform_key_state_fn g_source = nullptr;
}

extern "C" void platform_set_key_state_source(platform_key_state_fn source) {
  g_source = source;
}

extern "C" short platform_get_async_key_state(int virtual_key) {
  if (g_source != nullptr) return g_source(virtual_key) != 0 ? static_cast<short>(0x8000) : 0;
  return (GetAsyncKeyState(virtual_key) & 0x8000) != 0 ? static_cast<short>(0x8000) : 0;
}
