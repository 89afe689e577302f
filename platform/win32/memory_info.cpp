// Memory the process can still take: the physical memory Windows reports available, limited
// by what is left of the process's address space.
#include "platform/memory_info.h"

#include <windows.h>

static const unsigned long long kUnknown = (unsigned long long)-1;
static unsigned long long g_test_answer = kUnknown;

extern "C" unsigned long long platform_available_memory(void) {
  if (g_test_answer != kUnknown) return g_test_answer;
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return kUnknown;
  unsigned long long bytes = status.ullAvailPhys;
  if (status.ullAvailVirtual < bytes) bytes = status.ullAvailVirtual;
  return bytes;
}

extern "C" void platform_set_available_memory_for_test(unsigned long long bytes) {
  g_test_answer = bytes;
}

// There is no /proc on Windows: nothing is read below a root.
extern "C" void platform_set_system_root_for_test(const char *) {}
