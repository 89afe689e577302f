#include "platform/executable_path.h"

#include <unistd.h>

extern "C" int platform_executable_path(char *out, size_t size) {
  if (size == 0) return -1;
  ssize_t n = readlink("/proc/self/exe", out, size - 1);
  if (n <= 0 || static_cast<size_t>(n) >= size - 1) return -1;
  out[n] = '\0';
  return static_cast<int>(n);
}
