#include "source_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "orogena/core/module_state.h"
#include "platform/key_state.h"
#include "tools/gsi_mem_writer.h"
#include "tools/gtopo30_writer.h"
#include "tools/mix.h"

HostLog g_host;

namespace {

ImportContext *g_ctx = nullptr;  // the context whose file_path a poll records

void record(const char *kind, const char *line1, const char *line2) {
  g_host.messages.push_back({kind, line1 ? line1 : "", line2 ? line2 : ""});
}
void info(const char *a, const char *b) {
  record("info", a, b);
}
void error(const char *a, const char *b) {
  record("error", a, b);
}
void warning(const char *a, const char *b) {
  record("warning", a, b);
}

void monitor_init(void *, unsigned total) {
  g_host.monitor_inits++;
  g_host.monitor_total = total;
}
// Answers 0, so the monitor does not ask the run to stop; an abort in these tests comes through
// key_state.
int monitor_step_fn(void *, unsigned increment) {
  g_host.monitor_steps += static_cast<int>(increment);
  return 0;
}
void monitor_done(void *) {
  g_host.monitor_dones++;
}

LWMonitor g_monitor = {nullptr, monitor_init, monitor_step_fn, monitor_done};
LWMonitor *monitor_create(const char *, const char *) {
  return &g_monitor;
}
LWMonitorFuncs g_monitor_funcs = {monitor_create, nullptr};
LWMessageFuncs g_message_funcs = {info, error, warning};

// Logs the current file_path on each call, whichever key is asked about, so the list of polls
// shows how far the run had come. It follows g_ctx, which make_context points at the newest
// context.
int key_state(int vk) {
  if (g_ctx != nullptr) g_host.polls.emplace_back(g_ctx->file_path);
  return vk == PLATFORM_VK_ESCAPE && g_host.escape_held;
}

// The cancel panel: answers with g_host.panel_result.
LWPanel *g_cancel_panel = reinterpret_cast<LWPanel *>(&g_host);
int panel_open(LWPanelID, int) {
  return g_host.panel_result;
}
void panel_get(LWPanelID, int attribute, void *value) {
  if (attribute == PAN_RESULT) *static_cast<int *>(value) = g_host.panel_result;
}
void panel_destroy(LWPanelID) {}
LWPanelFuncs make_panel_funcs() {
  LWPanelFuncs f;
  std::memset(&f, 0, sizeof f);
  f.open = panel_open;
  f.get = panel_get;
  f.destroy = panel_destroy;
  return f;
}
LWPanelFuncs g_panel_funcs = make_panel_funcs();

void free_grid(double **sum, int32_t **count, int32_t cols) {
  for (int32_t c = 0; sum != nullptr && c < cols; c++) {
    free(sum[c]);
    free(count[c]);
  }
  free(sum);
  free(count);
}

// Column first, then row: each column is its own block, zeroed so that sums and counts start from
// nothing.
void alloc_grid(double ***sum, int32_t ***count, int32_t cols, int32_t rows) {
  *sum = static_cast<double **>(calloc(cols, sizeof(double *)));
  *count = static_cast<int32_t **>(calloc(cols, sizeof(int32_t *)));
  for (int32_t c = 0; c < cols; c++) {
    (*sum)[c] = static_cast<double *>(calloc(rows, sizeof(double)));
    (*count)[c] = static_cast<int32_t *>(calloc(rows, sizeof(int32_t)));
  }
}

}  // namespace

// The grids are freed by the sizes in the context, so these must not change after
// alloc_test_grids. g_ctx is cleared only when it is this context, which leaves a later one in
// place; the key source and the cancel panel go whichever context is destroyed.
void ContextDeleter::operator()(ImportContext *ctx) const {
  if (ctx == nullptr) return;
  free_grid(ctx->grid_sum, ctx->grid_count, ctx->grid_cols);
  free_grid(ctx->tex_sum, ctx->tex_count, ctx->texture_size);
  if (g_ctx == ctx) g_ctx = nullptr;
  platform_set_key_state_source(nullptr);
  g_module.cancel_panel = nullptr;
  free(ctx);
}

// Replaces g_host, so anything a test presets there, such as escape_held, has to be set after this
// call. calloc leaves the grid pointers null and the texture off, and pairs with the free in
// ContextDeleter.
ContextPtr make_context() {
  g_host = HostLog();
  auto *ctx = static_cast<ImportContext *>(calloc(1, sizeof(ImportContext)));
  ctx->message_funcs = &g_message_funcs;
  ctx->monitor_funcs = &g_monitor_funcs;
  ctx->panel_funcs = &g_panel_funcs;
  ctx->grid_cols = 50;
  ctx->grid_rows = 50;
  ctx->texture_size = 1024;
  g_ctx = ctx;
  g_module.cancel_panel = g_cancel_panel;
  platform_set_key_state_source(key_state);
  return ContextPtr(ctx);
}

// Latitudes become co-latitudes, so the north edge is the smaller one: 38.22 with a height of 1
// gives 51.28 to 52.28. Longitudes are not wrapped: 179.5 with a width of 2 ends at 180.5.
void set_area(ImportContext *ctx, double lon, double lat, double lon_width, double lat_width) {
  set_degrees(&ctx->center_lon, lon);
  set_degrees(&ctx->center_lat, lat);
  set_degrees(&ctx->lon_width, lon_width);
  set_degrees(&ctx->lat_width, lat_width);
  ctx->west_lon = ctx->center_lon.degrees - ctx->lon_width.degrees * 0.5;
  ctx->east_lon = ctx->center_lon.degrees + ctx->lon_width.degrees * 0.5;
  ctx->north_colat = 90 - (ctx->center_lat.degrees + ctx->lat_width.degrees * 0.5);
  ctx->south_colat = 90 - (ctx->center_lat.degrees - ctx->lat_width.degrees * 0.5);
}

void alloc_test_grids(ImportContext *ctx) {
  alloc_grid(&ctx->grid_sum, &ctx->grid_count, ctx->grid_cols, ctx->grid_rows);
  if (ctx->make_texture)
    alloc_grid(&ctx->tex_sum, &ctx->tex_count, ctx->texture_size, ctx->texture_size);
}

void alloc_test_grids(ImportContext *ctx, int32_t cols, int32_t rows, int32_t texture) {
  ctx->grid_cols = cols;
  ctx->grid_rows = rows;
  ctx->make_texture = texture > 0;
  ctx->texture_size = texture;
  alloc_test_grids(ctx);
}

::testing::AssertionResult grids_identical(double **sum_a, int32_t **count_a, double **sum_b,
                                           int32_t **count_b, int32_t cols, int32_t rows) {
  for (int32_t c = 0; c < cols; c++) {
    for (int32_t r = 0; r < rows; r++) {
      uint64_t a, b;
      // Bits are compared, not values: 0.0 and -0.0 count as different, and a NaN equals a NaN of
      // the same bits.
      std::memcpy(&a, &sum_a[c][r], sizeof a);
      std::memcpy(&b, &sum_b[c][r], sizeof b);
      if (a != b || count_a[c][r] != count_b[c][r])
        return ::testing::AssertionFailure()
               << "cell [" << c << "][" << r << "]: " << sum_a[c][r] << " x" << count_a[c][r]
               << " against " << sum_b[c][r] << " x" << count_b[c][r];
    }
  }
  return ::testing::AssertionSuccess();
}

ScratchDir::ScratchDir() : path_(dir_.path() + "/") {
  // Other users may enter the folder, so that in a run without privileges it is the file's own
  // mode that stops the reader.
  chmod(dir_.path().c_str(), 0755);
}

std::string ScratchDir::make_dir(const std::string &relative) const {
  std::filesystem::create_directories(path_ + relative);
  return path_ + relative;
}

std::string ScratchDir::write_file(const std::string &relative, const std::string &content) const {
  std::filesystem::path p(path_ + relative);
  std::filesystem::create_directories(p.parent_path());
  FILE *f = std::fopen((path_ + relative).c_str(), "wb");
  if (f != nullptr) {
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  return p.string();
}

int16_t tile_sample(int seed, int row, int col) {
  // 7919 exceeds the widest row of 7200 samples, so each pair of row and column has its own number
  // before mixing.
  uint32_t h =
      sample::mix(static_cast<uint32_t>(seed) * 0x9e3779b9U ^ sample::mix(row * 7919U + col));
  // Of the 16 remainders, two give -9999, one gives -1000, the lowest value that counts, and one
  // gives -1001, which does not. One gives 0 to -899, and the other eleven a slope of 3 per row
  // and 5 per column, wrapped at 4000, with up to 255 added.
  switch (h % 16) {
    case 0:
    case 1:
      return -9999;
    case 2:
      return -1000;
    case 3:
      return -1001;
    case 4:
      return static_cast<int16_t>(-(int)(h >> 20) % 900);
    default:
      return static_cast<int16_t>((row * 3 + col * 5 + seed * 101) % 4000 + (h >> 24));
  }
}

// Rows before first_row are not written and become a hole that reads as zeros; so do the rows from
// end_row to full_rows. With full_rows at or below end_row the file just ends there, as a cut tile
// would. Without a sample function the values come from tile_sample.
void write_tile(const std::string &path, int seed, int cols, int first_row, int end_row,
                int full_rows, const std::function<int16_t(int, int)> &sample) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << path;
  std::vector<uint8_t> row(static_cast<size_t>(cols) * GTOPO30_SAMPLE_BYTES);
  const off_t row_bytes = static_cast<off_t>(row.size());
  for (int r = first_row; r < end_row; r++) {
    for (int c = 0; c < cols; c++)
      sample::put_gtopo30_sample(&row[static_cast<size_t>(c) * GTOPO30_SAMPLE_BYTES],
                                 sample ? sample(r, c) : tile_sample(seed, r, c));
    ASSERT_EQ(pwrite(fd, row.data(), row.size(), r * row_bytes), static_cast<ssize_t>(row.size()));
  }
  if (full_rows > end_row) {
    ASSERT_EQ(ftruncate(fd, full_rows * row_bytes), 0);
  }
  close(fd);
}

int mem_value(int seed, int record, int column) {
  uint32_t h =
      sample::mix(static_cast<uint32_t>(seed) * 0x9e3779b9U ^ sample::mix(record * 211U + column));
  if (h % 11 == 0) return -9999;
  return static_cast<int>(h % 30000) + record * 3 + column;
}

std::string MemFile::build() const {
  const int code = 564042;
  std::string text(GSI_MESH_FILE_SIZE, ' ');
  // Header: twelve fields that are read and dropped, the count and the flags from the file
  // asked for, and letters in every stretch the reader passes over, so that a reader that
  // looked at one would show it.
  char *header = &text[0];
  const int fields[GSI_MESH_HEADER_FIELDS] = {code, 1, 1, 2, 3, 1, 2, 1, 2, 3, 4, 1};
  EXPECT_TRUE(sample::mem_header_record(header, fields, record_count, flags)) << record_count;
  int fields_end = 0;
  for (int width : gsi_mesh_header_widths) fields_end += width;
  std::memset(header + fields_end, 'x', GSI_MESH_COUNT_AT - fields_end);
  const int count_end = GSI_MESH_COUNT_AT + GSI_MESH_COUNT_WIDTH;
  std::memset(header + count_end, 'y', GSI_MESH_FLAGS_AT - count_end);
  const int flags_end = GSI_MESH_FLAGS_AT + GSI_MESH_SIZE;
  std::memset(header + flags_end, 'z', GSI_MESH_RECORD_CHARS - flags_end);

  int32_t values[GSI_MESH_SIZE];
  for (int a = 0; a < GSI_MESH_SIZE; a++) {
    char *record = &text[static_cast<size_t>(a + 1) * GSI_MESH_RECORD_SIZE];
    // When field is given, zeros hold the places that its text overwrites below.
    for (int i = 0; i < GSI_MESH_SIZE; i++) values[i] = field ? 0 : mem_value(seed, a, i);
    EXPECT_TRUE(sample::mem_data_record(record, code, a + 1, values));
    if (!field) continue;
    for (int i = 0; i < GSI_MESH_SIZE; i++) {
      const std::string f = field(a, i);
      EXPECT_EQ(f.size(), static_cast<size_t>(GSI_MESH_VALUE_WIDTH));
      // EXPECT_EQ does not stop the build, so the copy is bounded: a text that is too long must
      // not run into the next value.
      std::memcpy(record + GSI_MESH_VALUES_AT + GSI_MESH_VALUE_WIDTH * i, f.data(),
                  std::min(f.size(), static_cast<size_t>(GSI_MESH_VALUE_WIDTH)));
    }
  }
  return text;
}
