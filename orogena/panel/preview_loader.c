#include "orogena/panel/preview_loader.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_open.h"

// The file a slot's rows come from, and the one row buffer they are read into. It lives in the
// slot's block right after the image, so that opening a file needs no allocation of its own.
struct PreviewSource {
  int fd;
  uint8_t row[PREVIEW_SIDE];
};

static const char *const preview_paths[PREVIEW_SLOTS] = {PREVIEW_PATH_MEM50, PREVIEW_PATH_GTOPO30,
                                                         PREVIEW_PATH_GDAL};

// A slot's block: the image, then its source.
static const size_t block_size = PREVIEW_BYTES + sizeof(struct PreviewSource);

/* ---- Allocation ------------------------------------------------------------------------ */

static void close_source(PreviewSlot *slot) {
  if (slot->source != NULL) {
    close(slot->source->fd);
    slot->source = NULL;
  }
}

static void free_slot(PreviewSlot *slot) {
  close_source(slot);
  if (slot->rows != NULL) {
    // The one block every row lies in; null when it was never taken.
    if (slot->rows[0] != NULL) munmap(slot->rows[0], block_size);
    free(slot->rows);
    slot->rows = NULL;
  }
  slot->loaded = 0;
  slot->ref_sound = 0;
}

// Each row is its own 4096-byte buffer reached through the row table, but the rows lie in one
// zeroed block whose pages stay untouched until written; with the rows read from the file as
// they are drawn, that is never. The block is mapped, not taken with calloc: once a block of
// this size has been freed, the C library serves the next one from its heap and zeroes it
// there, which touches all 16 MiB at every activation after the first.
static int alloc_slot(PreviewSlot *slot) {
  free_slot(slot);  // nothing is held here unless an earlier clean-up was skipped
  slot->rows = calloc(PREVIEW_SIDE, sizeof(uint8_t *));
  if (slot->rows == NULL) return RESULT_NO_MEMORY;
  void *mapped = mmap(NULL, block_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return RESULT_NO_MEMORY;
  uint8_t *block = mapped;
  for (int r = 0; r < PREVIEW_SIDE; r++) slot->rows[r] = block + (size_t)r * PREVIEW_SIDE;
  return RESULT_OK;
}

int alloc_preview_images(ImportContext *ctx) {
  for (int t = 0; t < PREVIEW_SLOTS; t++) {
    int rc = alloc_slot(&ctx->preview[t]);
    if (rc != RESULT_OK) return rc;
  }
  return RESULT_OK;
}

void free_preview_images(ImportContext *ctx) {
  for (int t = 0; t < PREVIEW_SLOTS; t++) free_slot(&ctx->preview[t]);
}

/* ---- Opening --------------------------------------------------------------------------- */

static void read_slot(ImportContext *ctx, PreviewSlot *slot, const char *path) {
  close_source(slot);
  slot->loaded = 0;
  if (slot->rows == NULL) return;
  int fd = platform_open_regular(path);
  if (fd < 0) return;  // no preview for this data type: not an error
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  // Bytes after the image are never read; a file without them all is shown as no preview.
  const long held = st.st_size < PREVIEW_BYTES ? (long)st.st_size : PREVIEW_BYTES;
  const int whole_rows = (int)(held / PREVIEW_SIDE);

  struct PreviewSource *source = (struct PreviewSource *)(slot->rows[0] + PREVIEW_BYTES);
  source->fd = fd;
  slot->source = source;

  /* --- One monitor a file, as every reading phase: a step for each row it holds --- */
  if (ctx->monitor_funcs != NULL) {
    monitor_begin(ctx, PREVIEW_SIDE);
  } else {
    ctx->monitor = NULL;
  }
  for (int r = 0; r < whole_rows; r++) monitor_step(ctx);
  if (whole_rows == PREVIEW_SIDE) slot->loaded = 1;
  monitor_end(ctx);
}

/* ---- The raster preview's geo-reference ----------------------------------------------- */

// The sidecar is read whole into a buffer one byte longer than a good one, so that a longer
// file is seen as such without reading all of it.
static int read_ref(const char *path, PreviewRasterRef *ref) {
  int fd = platform_open_regular(path);
  if (fd < 0) return PREVIEW_REF_MISSING;
  uint8_t bytes[PREVIEW_REF_BYTES + 1];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  return preview_raster_ref_decode(bytes, got, ref);
}

// A whole image is shown only with a sound geo-reference: without one, a position on the map
// would be a guess.
static void read_raster_ref(PreviewSlot *slot) {
  slot->ref_sound = 0;
  slot->ref_problem = 0;
  slot->ref_told = 0;
  if (!slot->loaded) return;  // no image: silent, as for the other data types
  int code = read_ref(PREVIEW_REF_PATH_GDAL, &slot->ref);
  if (code == PREVIEW_REF_OK) {
    // The sidecar must be the one made with this image.
    uint32_t crc = 0;
    for (int row = 0; row < PREVIEW_SIDE; row += PREVIEW_REF_CHECK_ROW_STEP)
      crc = preview_raster_crc32(crc, preview_row(slot, row), PREVIEW_SIDE);
    if (crc == slot->ref.image_check) {
      slot->ref_sound = 1;
      return;
    }
    code = PREVIEW_REF_OTHER_IMAGE;
  }
  slot->ref_problem = code;
  slot->loaded = 0;
}

int read_preview_images(ImportContext *ctx) {
  for (int t = 0; t < PREVIEW_SLOTS; t++) read_slot(ctx, &ctx->preview[t], preview_paths[t]);
  read_raster_ref(&ctx->preview[DATA_TYPE_RASTER]);
  return RESULT_OK;
}

int load_preview_images(ImportContext *ctx) {
  int rc = alloc_preview_images(ctx);
  if (rc != RESULT_OK) return rc;
  return read_preview_images(ctx);
}

/* ---- Rows when they are drawn ------------------------------------------------------- */

// pread, not a mapping: a mapped file that is cut while the panel is open raises SIGBUS in
// the host, while a read past the new end just gives fewer bytes.
static void read_row(struct PreviewSource *source, int row) {
  const off_t at = (off_t)row * PREVIEW_SIDE;
  size_t got = 0;
  while (got < PREVIEW_SIDE) {
    ssize_t n = pread(source->fd, source->row + got, PREVIEW_SIDE - got, at + (off_t)got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file ends here now, or cannot be read
    got += (size_t)n;
  }
  memset(source->row + got, 0, PREVIEW_SIDE - got);  // nothing of the row read before
}

const uint8_t *preview_row(PreviewSlot *slot, int row) {
  struct PreviewSource *source = slot->source;
  if (source == NULL) return slot->rows[row];
  read_row(source, row);
  return source->row;
}
