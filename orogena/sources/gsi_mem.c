#include "orogena/sources/gsi_mem.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "orogena/core/truncation.h"
#include "orogena/sources/data_search.h"
#include "orogena/sources/grid_index.h"

/* ---- The mesh walk ------------------------------------------------------------------- */

int read_gsi_mem(ImportContext *ctx) {
  const double lon = ctx->center_lon.degrees, lon_w = ctx->lon_width.degrees;
  const double lat = ctx->center_lat.degrees, lat_w = ctx->lat_width.degrees;
  const double west = lon - lon_w / 2, east = lon + lon_w / 2;
  const double south = lat - lat_w / 2, north = lat + lat_w / 2;
  // Meshes are 1/8 degree by 1/12 degree; the far edges take one mesh beyond them.
  const int64_t x0 = trunc_i32(west * GSI_MESHES_PER_DEGREE_LON),
                x1 = 1 - (int64_t)trunc_i32(east * -GSI_MESHES_PER_DEGREE_LON);
  const int64_t y0 = trunc_i32(south * GSI_MESHES_PER_DEGREE_LAT),
                y1 = 1 - (int64_t)trunc_i32(north * -GSI_MESHES_PER_DEGREE_LAT);

  monitor_begin(ctx, (unsigned int)(x1 - x0 + 1));
  for (int64_t x = x0; x <= x1; x++) {
    for (int64_t y = y0; y <= y1; y++) {
      int rc = poll_abort_key(ctx);
      if (rc != RESULT_OK) {
        monitor_end(ctx);
        return rc;
      }
      // A name the field cannot hold whole names no file of the data set.
      if (gsi_mesh_file_name(ctx->file_path, sizeof ctx->file_path, (int)x, (int)y) != 0) continue;
      if (find_data_file(ctx) != RESULT_OK) continue;  // meshes at sea have no file
      if (load_mem_file(ctx) != RESULT_OK) continue;
      accumulate_mem(ctx, (int)x, (int)y);
    }
    monitor_step(ctx);
  }
  monitor_end(ctx);
  finish_grids(ctx);
  return RESULT_OK;
}

/* ---- Decoding ------------------------------------------------------------------------ */

// Inlined with a constant length, so that the 40,000 fields of a file cost a few
// instructions each.
static inline int32_t parse_field(const char *text, int length) {
  int i = 0;
  while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) i++;
  int negative = 0;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // Fields are at most 15 characters; longer runs of digits are held, never overflowed.
  for (; i < length && text[i] >= '0' && text[i] <= '9'; i++) {
    if (value < INT32_MAX) value = value * 10 + (text[i] - '0');
  }
  if (value > INT32_MAX) value = INT32_MAX;
  return (int32_t)(negative ? -value : value);
}

int32_t parse_number_field(const char *text, int length) {
  return parse_field(text, length);
}

// An elevation field as the data set writes it, blanks then digits to the end, in one pass;
// anything else (a sign, other blanks, a stray character) takes the general reading.
static inline int32_t parse_elevation(const char *text) {
  int i = 0;
  while (i < GSI_MESH_VALUE_WIDTH && text[i] == ' ') i++;
  int32_t value = 0;
  for (int k = i; k < GSI_MESH_VALUE_WIDTH; k++) {
    unsigned digit = (unsigned)(unsigned char)text[k] - '0';
    if (digit > 9) return parse_field(text, GSI_MESH_VALUE_WIDTH);
    value = value * 10 + (int32_t)digit;
  }
  return value;
}

int read_number_field(int32_t *destination, int length, FILE *file) {
  char field[16];
  if (length < 0 || length >= (int)sizeof field) return RESULT_CANT_READ;
  if (fread(field, 1, (size_t)length, file) != (size_t)length) return RESULT_CANT_READ;
  field[length] = '\0';
  *destination = parse_number_field(field, length);
  return RESULT_OK;
}

// Passes over characters that carry nothing we use: RESULT_OK, or RESULT_CANT_READ when the
// file ends first.
static int skip_chars(FILE *file, size_t count) {
  char scratch[600];
  while (count > 0) {
    size_t n = count < sizeof scratch ? count : sizeof scratch;
    if (fread(scratch, 1, n, file) != n) return RESULT_CANT_READ;
    count -= n;
  }
  return RESULT_OK;
}

// RESULT_OK, or RESULT_CANT_READ when the file ends inside the header record.
static int read_header_fields(ImportContext *ctx, char crlf[2]) {
  FILE *file = ctx->file;
  int32_t value = 0;
  int at = 0;
  int rc;
  for (int f = 0; f < GSI_MESH_HEADER_FIELDS; f++) {
    if ((rc = read_number_field(&value, gsi_mesh_header_widths[f], file)) != RESULT_OK) return rc;
    at += gsi_mesh_header_widths[f];
  }
  if ((rc = skip_chars(file, GSI_MESH_COUNT_AT - at)) != RESULT_OK) return rc;
  rc = read_number_field(&ctx->mem_record_count, GSI_MESH_COUNT_WIDTH, file);
  if (rc != RESULT_OK) return rc;
  rc = skip_chars(file, GSI_MESH_FLAGS_AT - (GSI_MESH_COUNT_AT + GSI_MESH_COUNT_WIDTH));
  if (rc != RESULT_OK) return rc;
  for (int a = 0; a < GSI_MESH_SIZE; a++) {
    if ((rc = read_number_field(&value, 1, file)) != RESULT_OK) return rc;
    ctx->mem_row_flags[a] = (int16_t)value;
  }
  rc = skip_chars(file, GSI_MESH_RECORD_CHARS - (GSI_MESH_FLAGS_AT + GSI_MESH_SIZE));
  if (rc != RESULT_OK) return rc;
  return fread(crlf, 1, 2, file) == 2 ? RESULT_OK : RESULT_CANT_READ;
}

// Which file and record a damaged mesh file's message is about: in an import of a hundred
// files the first line alone names none.
static void show_record_error(ImportContext *ctx, const char *line1, const char *record) {
  show_file_message(ctx, MESSAGE_KIND_ERROR, line1, ctx->file_path, record);
}

int read_mem_header(ImportContext *ctx) {
  char crlf[2];
  if (read_header_fields(ctx, crlf) != RESULT_OK) {
    show_record_error(ctx, "This file is not map data", "the header record is cut short");
    return RESULT_REPORTED;
  }
  if (crlf[0] != '\r' || crlf[1] != '\n') {
    show_record_error(ctx, "not match format", "the header record does not end in CR LF");
    return RESULT_REPORTED;
  }
  return RESULT_OK;
}

int read_mem_records(ImportContext *ctx) {
  memset(ctx->mem_elev, 0xff, sizeof ctx->mem_elev);  // every entry -1: no data
  // The buffer has 200 rows: a header that announces more cannot take more.
  const int32_t count =
      ctx->mem_record_count < GSI_MESH_SIZE ? ctx->mem_record_count : GSI_MESH_SIZE;
  char record[GSI_MESH_RECORD_SIZE];
  for (int32_t a = 0; a < count && ctx->mem_row_flags[a] != 0; a++) {
    // One read per record; a short one fails where the first short field would have.
    size_t got = fread(record, 1, sizeof record, ctx->file);
    if (got < GSI_MESH_VALUES_AT ||
        parse_field(record + GSI_MESH_NUMBER_AT, GSI_MESH_NUMBER_WIDTH) != a + 1 ||
        got < sizeof record) {
      char detail[128];
      if (got < sizeof record)
        snprintf(detail, sizeof detail, "record %d: the file ends after %d of its %d records",
                 (int)(a + 1), (int)a, (int)count);
      else
        snprintf(detail, sizeof detail, "record %d: it is numbered otherwise", (int)(a + 1));
      show_record_error(ctx, "missmatch map data", detail);
      return RESULT_REPORTED;
    }
    for (int i = 0; i < GSI_MESH_SIZE; i++)
      ctx->mem_elev[i][GSI_MESH_SIZE - 1 - a] =
          parse_elevation(record + GSI_MESH_VALUES_AT + GSI_MESH_VALUE_WIDTH * i);
    if (record[GSI_MESH_RECORD_CHARS] != '\r' || record[GSI_MESH_RECORD_CHARS + 1] != '\n') {
      char detail[64];
      snprintf(detail, sizeof detail, "record %d does not end in CR LF", (int)(a + 1));
      show_record_error(ctx, "not match format", detail);
      return RESULT_REPORTED;
    }
  }
  return RESULT_OK;
}

int load_mem_file(ImportContext *ctx) {
  int rc = open_data_file(ctx);
  if (rc != RESULT_OK) {
    // Passed over, as ever, but not in silence: a mesh missing without a word looks right.
    show_file_message(ctx, MESSAGE_KIND_WARNING, "mesh file skipped", ctx->file_path,
                      open_failure_text(errno));
    return RESULT_REPORTED;
  }
  rc = read_mem_header(ctx);
  if (rc == RESULT_OK) rc = read_mem_records(ctx);
  fclose(ctx->file);
  ctx->file = NULL;
  return rc;
}

/* ---- Adding to the grids ------------------------------------------------------------- */

int accumulate_mem(ImportContext *ctx, int x, int y) {
  const double lon_w = ctx->lon_width.degrees, lat_w = ctx->lat_width.degrees;
  const double west = ctx->center_lon.degrees - lon_w / 2;
  const double south = ctx->center_lat.degrees - lat_w / 2;
  const int texture = ctx->make_texture && ctx->tex_sum != NULL;
  const int32_t cols = ctx->grid_cols, rows = ctx->grid_rows, size = ctx->texture_size;

  // A sample row's place depends on j alone: worked out once per mesh, not once per column.
  int32_t grid_row[GSI_MESH_SIZE], tex_row[GSI_MESH_SIZE];
  for (int j = 0; j < GSI_MESH_SIZE; j++) {
    double v =
        (y - GSI_MESHES_PER_DEGREE_LAT * south + 0.005 * j) / (GSI_MESHES_PER_DEGREE_LAT * lat_w);
    grid_row[j] = index_in(v * (rows - 1) + 0.5, rows);
    tex_row[j] = texture ? index_in(v * (size - 1) + 0.5, size) : -1;
  }

  for (int k = 0; k < GSI_MESH_SIZE; k++) {
    double u =
        (x - GSI_MESHES_PER_DEGREE_LON * west + 0.005 * k) / (GSI_MESHES_PER_DEGREE_LON * lon_w);
    int32_t col = index_in(u * (cols - 1) + 0.5, cols);
    if (col < 0) continue;  // this sample column adds nothing to either grid
    const int32_t *elev = ctx->mem_elev[k];
    double *sum = ctx->grid_sum[col];
    int32_t *count = ctx->grid_count[col];
    for (int j = 0; j < GSI_MESH_SIZE; j++) {
      if (grid_row[j] >= 0 && elev[j] >= 0) {
        sum[grid_row[j]] += elev[j] * 0.1;
        count[grid_row[j]] += 1;
      }
    }
    if (!texture) continue;
    int32_t tex_col = index_in(u * (size - 1) + 0.5, size);
    if (tex_col < 0) continue;
    for (int j = 0; j < GSI_MESH_SIZE; j++) {
      if (tex_row[j] >= 0 && elev[j] >= 0) {
        ctx->tex_sum[tex_col][tex_row[j]] += elev[j] * 0.1;
        ctx->tex_count[tex_col][tex_row[j]] += 1;
      }
    }
  }
  return RESULT_OK;
}
