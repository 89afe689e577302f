#include "orogena/sources/gtopo30.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <errno.h>

#include "orogena/core/truncation.h"
#include "orogena/sources/data_search.h"
#include "orogena/sources/grid_index.h"

static int read_tile_file(int west, int width, int north_colat, int height, ImportContext *ctx);

/* ---- The world walk ------------------------------------------------------------------ */

int read_gtopo30(ImportContext *ctx) {
  monitor_begin(ctx, GTOPO30_TILE_COUNT);
  for (int i = 0; i < GTOPO30_TILE_COUNT; i++) {
    const Gtopo30Tile *tile = &gtopo30_tiles[i];
    const int north_colat = 90 - tile->north;
    monitor_step(ctx);  // every tile counts, read or not
    if (tile_outside_area(tile->west, tile->west + tile->width, north_colat,
                          north_colat + tile->height, ctx))
      continue;
    // A name the field cannot hold whole names no file of the data set.
    if (gtopo30_tile_name(ctx->file_path, sizeof ctx->file_path, tile->west, tile->north) != 0)
      continue;
    int rc = poll_abort_key(ctx);
    if (rc != RESULT_OK) {
      monitor_end(ctx);
      return rc;
    }
    if (find_data_file(ctx) != RESULT_OK) continue;  // a tile the data set lacks adds nothing
    // A tile that could not be read has been named; only a lack of memory ends the walk.
    if (read_tile_file(tile->west, tile->width, north_colat, tile->height, ctx) ==
        RESULT_NO_MEMORY) {
      monitor_end(ctx);
      return RESULT_NO_MEMORY;
    }
  }
  monitor_end(ctx);
  finish_grids(ctx);
  return RESULT_OK;
}

int tile_outside_area(int west, int east, int north_colat, int south_colat,
                      const ImportContext *ctx) {
  // The area widened to whole degrees, one degree of margin each side.
  const double lon = ctx->center_lon.degrees, lon_w = ctx->lon_width.degrees;
  const double lat = ctx->center_lat.degrees, lat_w = ctx->lat_width.degrees;
  int64_t western = (int64_t)trunc_i32(lon - lon_w / 2) - 1;
  int64_t eastern = (int64_t)trunc_i32(lon + lon_w / 2) + 1;
  int64_t northern = 89 - (int64_t)trunc_i32(lat + lat_w / 2);
  int64_t southern = 91 - (int64_t)trunc_i32(lat - lat_w / 2);
  if (northern < 0) northern = 0;
  if (southern > 180) southern = 180;

  // Shifts of whole turns let an area across the 180 degree meridian reach the far side.
  static const int shifts[] = {-720, -360, 0, 360, 720};
  int lon_ok = 0;
  for (size_t i = 0; i < sizeof shifts / sizeof shifts[0]; i++) {
    if (west + shifts[i] <= eastern && western <= east + shifts[i]) lon_ok = 1;
  }
  int lat_ok = north_colat < southern && northern < south_colat;
  return (lon_ok && lat_ok) ? 0 : 1;
}

/* Opens file_path, adds the tile's samples, closes it. When the file cannot be opened it shows
 * "file not found" with the path and the reason and returns RESULT_REPORTED; a tile cut short
 * adds the rows it holds and is named in a warning (RESULT_OK: the run goes on); else
 * read_tile's result. */
static int read_tile_file(int west, int width, int north_colat, int height, ImportContext *ctx) {
  if (open_data_file(ctx) != RESULT_OK) {
    show_file_message(ctx, MESSAGE_KIND_INFO, "file not found", ctx->file_path,
                      open_failure_text(errno));
    return RESULT_REPORTED;
  }
  int rc = read_tile(west, width, north_colat, height, ctx);
  if (rc == RESULT_CANT_READ) {
    // The rows that are missing read as no data: flat sea where land should be, unless said.
    const int64_t rows = (int64_t)height * GTOPO30_SAMPLES_PER_DEGREE;
    const int64_t row_bytes = (int64_t)width * GTOPO30_SAMPLES_PER_DEGREE * 2;
    struct stat st;
    char detail[128];
    if (fstat(fileno(ctx->file), &st) == 0 && S_ISREG(st.st_mode)) {
      int64_t held = (int64_t)st.st_size / row_bytes;
      snprintf(detail, sizeof detail, "it holds %lld of its %lld rows",
               (long long)(held < rows ? held : rows), (long long)rows);
    } else {
      snprintf(detail, sizeof detail, "it ends before its %lld rows", (long long)rows);
    }
    show_file_message(ctx, MESSAGE_KIND_WARNING, "file is cut short", ctx->file_path, detail);
    rc = RESULT_OK;
  }
  fclose(ctx->file);
  ctx->file = NULL;
  return rc;
}

/* ---- One tile ------------------------------------------------------------------------ */

// The two loops every sample passes through are whole-number work only; letting GCC
// vectorise them (which it does at O3, not at the O2 of our release builds) takes a whole
// tile from about 1.5 times a plain read plus byte swap to below it.
#if defined(__GNUC__) && !defined(__clang__)
#define HOT_LOOP __attribute__((optimize("O3")))
#else
#define HOT_LOOP
#endif

// Samples [first, end) of every file row land in grid column `col`.
typedef struct SampleRun {
  int32_t col;
  int32_t first;
  int32_t end;
} SampleRun;

// What one tile's reading needs: where its rows and columns land, and the buffers.
typedef struct TileJob {
  ImportContext *ctx;
  int32_t cols, rows;          // samples per row, file rows
  int32_t *grid_row;           // [rows]: elevation-grid row of each file row, or -1
  int32_t *tex_row;            // [rows]: texture-grid row, or -1; null without texture
  SampleRun *runs, *tex_runs;  // column runs of both grids, [3 x cols] each
  int32_t run_count, tex_run_count;
  int32_t span_first, span_end;  // the sample columns that land anywhere
  int16_t *samples;              // [cols]: the decoded row, valid over the span
  uint8_t *bytes;                // raw file bytes, a block of rows or one row's span
  size_t bytes_size;
} TileJob;

// Column runs for one grid. `stretched` spreads the row over the full tile width (the
// elevation grid); without it the last sample lies 1/120 degree short of the east edge (the
// texture grid). Each sample tries its longitude - 360, itself and + 360, in that order.
static int32_t build_runs(SampleRun *runs, int west, int32_t cols, int stretched,
                          const ImportContext *ctx, int32_t n) {
  static const double shifts[3] = {-360.0, 0.0, 360.0};
  int32_t count = 0;
  for (int s = 0; s < 3; s++) {
    int open = 0;
    for (int32_t c = 0; c < cols; c++) {
      double lon = stretched ? west + (double)(c * cols) / (double)(cols - 1) /
                                          (double)GTOPO30_SAMPLES_PER_DEGREE
                             : west + (double)c / (double)GTOPO30_SAMPLES_PER_DEGREE;
      if (s != 1) lon = lon + shifts[s];
      int32_t col = index_in(
          (lon - ctx->west_lon) / (ctx->east_lon - ctx->west_lon) * (double)(n - 1) + 0.5, n);
      if (col < 0) {
        open = 0;
        continue;
      }
      if (open && runs[count - 1].col == col) {
        runs[count - 1].end = c + 1;
      } else {
        runs[count++] = (SampleRun){col, c, c + 1};
        open = 1;
      }
    }
  }
  return count;
}

static int32_t row_of(double colat, const ImportContext *ctx, int32_t m) {
  int32_t t = index_in(
      (colat - ctx->north_colat) / (ctx->south_colat - ctx->north_colat) * (double)(m - 1) + 0.5,
      m);
  return t < 0 ? -1 : m - 1 - t;
}

// Sums of whole metres stay whole numbers far below 2^53, so every partial sum in a cell is
// exact and the order of additions cannot change a bit: a run's samples are summed as
// integers and added to the cell at once.
HOT_LOOP static void add_runs(const int16_t *samples, const SampleRun *runs, int32_t run_count,
                              double **sum, int32_t **count, int32_t row) {
  for (int32_t i = 0; i < run_count; i++) {
    int32_t s = 0, k = 0;  // a run is at most 7200 samples of at most 32767: no overflow
    for (int32_t c = runs[i].first; c < runs[i].end; c++) {
      int32_t v = samples[c];
      int32_t ok = v >= GTOPO30_NO_DATA_BELOW;
      s += ok ? v : 0;
      k += ok;
    }
    if (k > 0) {
      sum[runs[i].col][row] += (double)s;
      count[runs[i].col][row] += k;
    }
  }
}

// `bytes` holds samples [span_first, span_end) of file row r.
HOT_LOOP static void add_row(TileJob *job, int32_t r, const uint8_t *bytes) {
  int32_t row = job->grid_row[r];
  if (row < 0) return;
  int16_t *samples = job->samples;
  for (int32_t c = job->span_first, i = 0; c < job->span_end; c++, i += 2)
    samples[c] = (int16_t)(uint16_t)((bytes[i] << 8) | bytes[i + 1]);
  ImportContext *ctx = job->ctx;
  add_runs(samples, job->runs, job->run_count, ctx->grid_sum, ctx->grid_count, row);
  if (job->tex_row != NULL && job->tex_row[r] >= 0)
    add_runs(samples, job->tex_runs, job->tex_run_count, ctx->tex_sum, ctx->tex_count,
             job->tex_row[r]);
}

// Reads exactly `size` bytes at `offset` unless the file ends or fails first.
static size_t read_at(int fd, uint8_t *dst, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, dst + done, size - done, offset + (off_t)done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += (size_t)n;
  }
  return done;
}

// A regular file: its size says where the first incomplete row is, so only the rows (and,
// when the area is narrow, only the part of each row) that land in the grid are read.
// RESULT_CANT_READ when the file lacks rows of the tile, whether they land or not.
static int read_landing_rows(TileJob *job, int fd, off_t file_size, int32_t first, int32_t last) {
  const size_t row_bytes = (size_t)job->cols * 2;
  int64_t complete = (int64_t)(file_size / (off_t)row_bytes);
  int result = complete < job->rows ? RESULT_CANT_READ : RESULT_OK;
  if (first < 0 || job->span_first >= job->span_end) return result;
  int64_t stop = (int64_t)last + 1 < complete ? (int64_t)last + 1 : complete;
  const size_t span_bytes = (size_t)(job->span_end - job->span_first) * 2;

  if (span_bytes * 2 < row_bytes) {
    for (int64_t r = first; r < stop; r++) {
      off_t at = (off_t)r * (off_t)row_bytes + (off_t)job->span_first * 2;
      if (read_at(fd, job->bytes, span_bytes, at) < span_bytes)
        return RESULT_CANT_READ;  // shrank meanwhile
      add_row(job, (int32_t)r, job->bytes);
    }
    return result;
  }
  const int64_t block_rows = (int64_t)(job->bytes_size / row_bytes);
  for (int64_t r = first; r < stop; r += block_rows) {
    int64_t n = stop - r < block_rows ? stop - r : block_rows;
    size_t got = read_at(fd, job->bytes, (size_t)n * row_bytes, (off_t)r * (off_t)row_bytes);
    int64_t whole = (int64_t)(got / row_bytes);
    for (int64_t i = 0; i < whole; i++)
      add_row(job, (int32_t)(r + i),
              job->bytes + (size_t)i * row_bytes + (size_t)job->span_first * 2);
    if (whole < n) return RESULT_CANT_READ;
  }
  return result;
}

// Anything else (a pipe, a device): read row after row from the start, as a stream must be.
static int read_all_rows(TileJob *job) {
  const size_t row_bytes = (size_t)job->cols * 2;
  for (int32_t r = 0; r < job->rows; r++) {
    if (fread(job->bytes, 1, row_bytes, job->ctx->file) != row_bytes) return RESULT_CANT_READ;
    if (job->span_first < job->span_end) add_row(job, r, job->bytes + (size_t)job->span_first * 2);
  }
  return RESULT_OK;
}

int read_tile(int west, int width, int north_colat, int height, ImportContext *ctx) {
  const int32_t cols = width * GTOPO30_SAMPLES_PER_DEGREE;
  const int32_t rows = height * GTOPO30_SAMPLES_PER_DEGREE;
  if (ctx->file == NULL || ctx->grid_sum == NULL) return RESULT_CANT_READ;
  if (width <= 0 || height <= 0 || cols > GTOPO30_MAX_ROW || rows > GTOPO30_MAX_ROW)
    return RESULT_CANT_READ;
  const int texture = ctx->make_texture && ctx->tex_sum != NULL;

  TileJob job;
  memset(&job, 0, sizeof job);
  job.ctx = ctx;
  job.cols = cols;
  job.rows = rows;
  const size_t row_bytes = (size_t)cols * 2;
  // Blocks of at least 8 rows and 96 KiB: few read calls, and a buffer that stays in the
  // cache. Only speed depends on it (the grids do not); measure with bench/ before changing.
  job.bytes_size = row_bytes * 8 > 98304 ? row_bytes * 8 : 98304;
  job.grid_row = malloc(sizeof(int32_t) * (size_t)rows);
  job.tex_row = texture ? malloc(sizeof(int32_t) * (size_t)rows) : NULL;
  job.runs = malloc(sizeof(SampleRun) * 3 * (size_t)cols);
  job.tex_runs = texture ? malloc(sizeof(SampleRun) * 3 * (size_t)cols) : NULL;
  job.samples = malloc(sizeof(int16_t) * (size_t)cols);
  job.bytes = malloc(job.bytes_size);
  int result = RESULT_NO_MEMORY;
  if (job.grid_row == NULL || job.runs == NULL || job.samples == NULL || job.bytes == NULL ||
      (texture && (job.tex_row == NULL || job.tex_runs == NULL)))
    goto done;

  {
    /* ---- Where each file row lands (row 0 on the north edge, the last on the south) --- */
    int32_t first = -1, last = -1;
    for (int32_t r = 0; r < rows; r++) {
      double colat = north_colat +
                     (double)(r * rows) / (double)(rows - 1) / (double)GTOPO30_SAMPLES_PER_DEGREE;
      job.grid_row[r] = row_of(colat, ctx, ctx->grid_rows);
      if (texture) job.tex_row[r] = row_of(colat, ctx, ctx->texture_size);
      if (job.grid_row[r] >= 0) {
        if (first < 0) first = r;
        last = r;
      }
    }

    /* ---- Where each sample column lands, once for the whole tile --------------------- */
    job.run_count = build_runs(job.runs, west, cols, 1, ctx, ctx->grid_cols);
    if (texture)
      job.tex_run_count = build_runs(job.tex_runs, west, cols, 0, ctx, ctx->texture_size);
    job.span_first = cols;
    job.span_end = 0;
    for (int32_t i = 0; i < job.run_count; i++) {
      if (job.runs[i].first < job.span_first) job.span_first = job.runs[i].first;
      if (job.runs[i].end > job.span_end) job.span_end = job.runs[i].end;
    }
    for (int32_t i = 0; i < job.tex_run_count; i++) {
      if (job.tex_runs[i].first < job.span_first) job.span_first = job.tex_runs[i].first;
      if (job.tex_runs[i].end > job.span_end) job.span_end = job.tex_runs[i].end;
    }

    /* ---- Read what lands ------------------------------------------------------------- */
    int fd = fileno(ctx->file);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      result = read_landing_rows(&job, fd, st.st_size, first, last);
    else
      result = read_all_rows(&job);
  }

done:
  free(job.grid_row);
  free(job.tex_row);
  free(job.runs);
  free(job.tex_runs);
  free(job.samples);
  free(job.bytes);
  return result;
}
