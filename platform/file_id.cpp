#include "platform/file_id.h"

#include <sys/stat.h>

extern "C" int platform_file_identity(const char *path, unsigned long long *volume,
                                      unsigned long long *index) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  *volume = static_cast<unsigned long long>(st.st_dev);
  *index = static_cast<unsigned long long>(st.st_ino);
  return 0;
}
