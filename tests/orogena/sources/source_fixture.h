// A context with recording host doubles, a scratch folder, and file makers for the readers'
// tests.
#ifndef TESTS_SOURCES_SOURCE_FIXTURE_H
#define TESTS_SOURCES_SOURCE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orogena/core/import_context.h"
#include "tests/support/temp_dir.h"

struct Message {
  std::string kind;  // "error" or "info"
  std::string line1;
  std::string line2;  // "" when none
};

// What the host doubles saw.
struct HostLog {
  std::vector<Message> messages;
  std::vector<std::string> polls;  // file_path at each abort poll
  unsigned monitor_total = 0;
  int monitor_inits = 0, monitor_steps = 0, monitor_dones = 0;
  bool escape_held = false;
  int panel_result = 0;  // what the cancel panel answers
};

extern HostLog g_host;

// A context on the heap (it holds the 160 kB GSI buffer) with host doubles bound and grids
// allocated on demand.
struct ContextDeleter {
  void operator()(ImportContext *ctx) const;
};
using ContextPtr = std::unique_ptr<ImportContext, ContextDeleter>;

ContextPtr make_context();

// Sets centre and widths in degrees and the edges as the area geometry derives them.
void set_area(ImportContext *ctx, double lon, double lat, double lon_width, double lat_width);

// Allocates the grids for the current sizes (and the texture grid when make_texture is set).
void alloc_test_grids(ImportContext *ctx);
// The same for these sizes; a texture of size 0 is none.
void alloc_test_grids(ImportContext *ctx, int32_t cols, int32_t rows, int32_t texture);

// Grids equal bit for bit (sums compared as bit patterns).
::testing::AssertionResult grids_identical(double **sum_a, int32_t **count_a, double **sum_b,
                                           int32_t **count_b, int32_t cols, int32_t rows);

// A fresh folder under the system's temporary folder, removed with everything in it. It is
// open to everyone, so that a check run as another user (tests/support/unprivileged.h) can
// reach what it holds.
class ScratchDir {
 public:
  ScratchDir();
  const std::string &path() const { return path_; }  // ends with '/'
  std::string make_dir(const std::string &relative) const;
  std::string write_file(const std::string &relative, const std::string &content) const;

 private:
  test_support::TempDir dir_{"orogena-sources"};
  std::string path_;
};

/* ---- GTOPO30 tiles --------------------------------------------------------------------- */

// Elevation of sample (row, column) of a generated tile: a varied field with the ocean mark,
// the -1000 / -1001 boundary and negative land.
int16_t tile_sample(int seed, int row, int col);

// Writes rows [first_row, end_row) of a tile of `cols` samples a row; the rows before them
// are holes (zeros). With `full_rows` beyond end_row the file is extended with zeros to that
// many rows, sparsely, so a whole tile costs no disk.
void write_tile(const std::string &path, int seed, int cols, int first_row, int end_row,
                int full_rows = 0, const std::function<int16_t(int, int)> &sample = nullptr);

/* ---- GSI mesh files -------------------------------------------------------------------- */

struct MemFile {
  int record_count = 200;
  std::string flags = std::string(200, '1');
  // Elevation text of each record's 200 fields; default "%5d" of a varied value.
  std::function<std::string(int record, int column)> field;
  int seed = 1;
  std::string build() const;  // the whole file
};

// Value written by the default MEM field maker, in tenths of a metre (may be -9999).
int mem_value(int seed, int record, int column);

#endif
