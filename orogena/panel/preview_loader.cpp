#include "orogena/panel/preview_loader.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

// Rows handed to the kernel in one read: the file goes straight into the row buffers, with
// no copy through a stream buffer and few calls.
enum { ROWS_PER_READ = 256 };

static const char *const preview_paths[2] = {PREVIEW_PATH_MEM50, PREVIEW_PATH_GTOPO30};

/* ---- Allocation ------------------------------------------------------------------------ */

static void free_slot(PreviewSlot *slot) {
  if (slot->rows != NULL) {
    free(slot->rows[0]);  // the one block every row lies in; null when it was never taken
    free(slot->rows);
    slot->rows = NULL;
  }
  slot->loaded = 0;
}

// Each row is its own 4096-byte buffer reached through the row table, but the rows lie in one
// zeroed block: 4096 small allocations would each write a header into a fresh page and so
// touch all 16 MiB on every run, while one calloc leaves the pages that no file fills
// untouched. An activation whose preview files are missing then costs almost nothing.
static int alloc_slot(PreviewSlot *slot) {
  free_slot(slot);  // nothing is held here unless an earlier clean-up was skipped
  slot->rows = (uint8_t **)calloc(PREVIEW_SIDE, sizeof(uint8_t *));
  if (slot->rows == NULL) return RESULT_NO_MEMORY;
  uint8_t *block = (uint8_t *)calloc(PREVIEW_SIDE, PREVIEW_SIDE);
  if (block == NULL) return RESULT_NO_MEMORY;
  for (int r = 0; r < PREVIEW_SIDE; r++) slot->rows[r] = block + (size_t)r * PREVIEW_SIDE;
  return RESULT_OK;
}

int alloc_preview_images(ImportContext *ctx) {
  for (int t = 0; t < 2; t++) {
    int rc = alloc_slot(&ctx->preview[t]);
    if (rc != RESULT_OK) return rc;
  }
  return RESULT_OK;
}

void free_preview_images(ImportContext *ctx) {
  for (int t = 0; t < 2; t++) free_slot(&ctx->preview[t]);
}

/* ---- Reading --------------------------------------------------------------------------- */

// Opens a preview file for reading, or gives -1. Only a regular file counts: a directory
// opens on POSIX but cannot be read, and a pipe or device could block or never end.
static int open_preview(const char *path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block the open
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Reads up to 4096 whole rows in order and steps the monitor once per whole row. Stops at
// the end of the file or at an error; a last, partial row keeps the bytes that arrived.
// Never reads past the image's last byte. Returns the number of whole rows read.
static int read_rows(ImportContext *ctx, int fd, uint8_t **rows) {
  int whole = 0;       // rows completely read
  size_t partial = 0;  // bytes already in rows[whole]
  while (whole < PREVIEW_SIDE) {
    struct iovec iov[ROWS_PER_READ];
    int n = 0;
    for (int r = whole; r < PREVIEW_SIDE && n < ROWS_PER_READ; r++, n++) {
      size_t skip = r == whole ? partial : 0;
      iov[n].iov_base = rows[r] + skip;
      iov[n].iov_len = PREVIEW_SIDE - skip;
    }
    ssize_t got = readv(fd, iov, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of file, or the file cannot be read
    size_t total = partial + (size_t)got;
    int done = (int)(total / PREVIEW_SIDE);
    for (int k = 0; k < done; k++) monitor_step(ctx);
    whole += done;
    partial = total % PREVIEW_SIDE;
  }
  return whole;
}

static void read_slot(ImportContext *ctx, PreviewSlot *slot, const char *path) {
  slot->loaded = 0;
  if (slot->rows == NULL) return;
  int fd = open_preview(path);
  if (fd < 0) return;  // no preview for this data type: not an error

  /* --- One monitor a file, as every reading phase --- */
  if (ctx->monitor_funcs != NULL) {
    monitor_begin(ctx, PREVIEW_SIDE);
  } else {
    ctx->monitor = NULL;
  }
  if (read_rows(ctx, fd, slot->rows) == PREVIEW_SIDE) slot->loaded = 1;
  close(fd);
  monitor_end(ctx);
}

int read_preview_images(ImportContext *ctx) {
  for (int t = 0; t < 2; t++) read_slot(ctx, &ctx->preview[t], preview_paths[t]);
  return RESULT_OK;
}

int load_preview_images(ImportContext *ctx) {
  int rc = alloc_preview_images(ctx);
  if (rc != RESULT_OK) return rc;
  return read_preview_images(ctx);
}
