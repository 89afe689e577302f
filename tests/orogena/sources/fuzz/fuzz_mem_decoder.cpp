// Damaged GSI mesh files: decoded and added to a grid without a crash, an overrun or a hang,
// and either accepted quietly or refused with exactly one message.
//
// Input: an odd first byte takes the rest as the file itself; an even one damages a good
// file: the next 3 bytes say where it is cut, then each 4 bytes put one byte (offset, value).
// The first byte's upper bits choose the grid's and the texture's sizes, 0 included.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "orogena/sources/gsi_mem.h"
#include "tools/gsi_mem_writer.h"

static int g_messages;
static void count_message(const char *, const char *) {
  g_messages++;
}
static LWMessageFuncs g_message_funcs = {count_message, count_message, nullptr};

static const size_t kGood = GSI_MESH_FILE_SIZE;

// A well-formed file of 200 records.
static char *make_good_file(void) {
  const std::string made = sample::mem_file_text(
      564042, [](int a, int i) { return (int32_t)(((a + 1) * 37 + i * 11) % 4000) - 100; });
  char *text = (char *)malloc(kGood);
  memcpy(text, made.data(), kGood);
  return text;
}

static double g_sum_cells[16][16], g_tex_sum_cells[16][16];
static int32_t g_count_cells[16][16], g_tex_count_cells[16][16];
static const int32_t kSizes[4] = {16, 0, 1, 7};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ImportContext *ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
  static double *sum[16], *tex_sum[16];
  static int32_t *count[16], *tex_count[16];
  for (int c = 0; c < 16; c++) {
    sum[c] = g_sum_cells[c];
    count[c] = g_count_cells[c];
    tex_sum[c] = g_tex_sum_cells[c];
    tex_count[c] = g_tex_count_cells[c];
  }
  memset(g_count_cells, 0, sizeof g_count_cells);  // counts of many runs must not pile up
  memset(g_tex_count_cells, 0, sizeof g_tex_count_cells);
  ctx->message_funcs = &g_message_funcs;
  ctx->grid_sum = sum;
  ctx->grid_count = count;
  const uint8_t sizes = size > 0 ? data[0] : 0;
  ctx->grid_cols = kSizes[(sizes >> 1) & 3];
  ctx->grid_rows = kSizes[(sizes >> 3) & 3];
  ctx->texture_size = kSizes[(sizes >> 5) & 3];
  ctx->make_texture = (sizes & 0x80) != 0;
  ctx->tex_sum = ctx->make_texture ? tex_sum : NULL;
  ctx->tex_count = tex_count;
  set_degrees(&ctx->center_lon, 140.0625);
  set_degrees(&ctx->center_lat, 38.04);
  set_degrees(&ctx->lon_width, 0.125);
  set_degrees(&ctx->lat_width, 0.08);

  static char *good = make_good_file();
  static char *file = (char *)malloc(kGood);
  size_t length = 0;
  if (size > 0 && (data[0] & 1)) {
    length = size - 1 < kGood ? size - 1 : kGood;
    memcpy(file, data + 1, length);
  } else if (size >= 4) {
    memcpy(file, good, kGood);
    length = ((size_t)data[1] << 16 | (size_t)data[2] << 8 | data[3]) % (kGood + 1);
    for (size_t i = 4; i + 4 <= size; i += 4) {
      size_t at = ((size_t)data[i] << 16 | (size_t)data[i + 1] << 8 | data[i + 2]) % kGood;
      file[at] = (char)data[i + 3];
    }
  }
  // fmemopen wants a non-empty buffer: an empty file is a one-byte file already read.
  ctx->file = fmemopen(file, length ? length : 1, "rb");
  if (ctx->file == NULL) return 0;
  if (length == 0) fgetc(ctx->file);
  g_messages = 0;
  int rc = read_mem_header(ctx);
  if (rc == RESULT_OK) rc = read_mem_records(ctx);
  fclose(ctx->file);
  ctx->file = NULL;
  if (rc != RESULT_OK && g_messages != 1) abort();
  if (rc == RESULT_OK && g_messages != 0) abort();
  if (rc == RESULT_OK) accumulate_mem(ctx, 1120, 456);
  return 0;
}
