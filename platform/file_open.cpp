#include "platform/file_open.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int platform_open_regular(const char *path) {
  // Checked before the open too: opening a device can itself act (a tape rewinds, a modem
  // hangs up), and a file that is no data file has no business being opened at all.
  struct stat before;
  if (stat(path, &before) == 0 && !S_ISREG(before.st_mode)) {
    errno = S_ISDIR(before.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO swapped in must not block
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
  } else {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  }
  if (err != 0) {
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

FILE *platform_fopen_regular(const char *path) {
  int fd = platform_open_regular(path);
  if (fd < 0) return NULL;
  FILE *stream = fdopen(fd, "rb");
  if (stream == NULL) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return stream;
}
