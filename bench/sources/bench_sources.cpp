// Times the elevation readers on generated data, with the plain work they compete against
// measured in the same run. Run by hand:
//
//   build/bin/bench_sources DATA_DIR [rounds]
//
// DATA_DIR gets dem/E140N40.DEM (a 57.6 MB tile) and mem/*.MEM (the 140 mesh files of the
// default area) the first time; later runs reuse them. Figures are medians over the rounds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "orogena/core/import_context.h"
#include "orogena/panel/area_geometry.h"
#include "orogena/sources/gsi_mem.h"
#include "orogena/sources/gtopo30.h"
#include "tools/gsi_mem_writer.h"
#include "tools/gtopo30_writer.h"
#include "tools/mix.h"

namespace {

const double kDefaultLon = 140.87111111111111, kDefaultLat = 38.220833333333333;
const int kCols = 4800, kRows = 6000;

LWMonitor *no_monitor(const char *, const char *) {
  return nullptr;
}
LWMonitorFuncs g_monitor_funcs = {no_monitor, nullptr};
void print_message(const char *a, const char *b) {
  std::fprintf(stderr, "%s %s\n", a, b ? b : "");
}
LWMessageFuncs g_message_funcs = {print_message, print_message, nullptr};

/* ---- Data ---------------------------------------------------------------------------- */

// Rolling land with some sea (-9999).
void make_tile(const std::string &path) {
  std::vector<uint8_t> row(kCols * GTOPO30_SAMPLE_BYTES);
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && st.st_size == (off_t)row.size() * kRows) return;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  for (int r = 0; r < kRows; r++) {
    for (int c = 0; c < kCols; c++) {
      int v = (r * 7 + c * 3) % 3000 + (int)(sample::mix(r * 4801u + c) % 200) - 300;
      if (v < -150) v = -9999;
      sample::put_gtopo30_sample(&row[(size_t)c * GTOPO30_SAMPLE_BYTES], (int16_t)v);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

size_t make_mem_files(const std::string &dir, const ImportContext *area) {
  size_t bytes = 0;
  for (const sample::MeshIndex &m :
       sample::meshes_for_area(area->center_lon.degrees, area->center_lat.degrees,
                               area->lon_width.degrees, area->lat_width.degrees)) {
    std::string path = dir + sample::mem_file_name(m);
    const size_t size = GSI_MESH_FILE_SIZE;
    bytes += size;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && (size_t)st.st_size == size) continue;
    const std::string text = sample::mem_file_text(sample::mem_code(m), [&](int a, int i) {
      int e = (int)(sample::mix(m.x * 977u + m.y * 131u + (a + 1) * 200u + i) % 20000);
      return e % 13 == 0 ? GSI_MESH_NO_DATA : e;
    });
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return bytes;
}

/* ---- Timing -------------------------------------------------------------------------- */

double cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall time; the median processor time of the same rounds goes to *cpu (on a shared
// machine the wall time also holds the waits for a free core).
double median_ms(int rounds, const std::function<void()> &work, double *cpu) {
  std::vector<double> times, cpus;
  work();  // warm the page cache and the allocator
  for (int i = 0; i < rounds; i++) {
    double c0 = cpu_ms();
    auto t0 = std::chrono::steady_clock::now();
    work();
    auto t1 = std::chrono::steady_clock::now();
    cpus.push_back(cpu_ms() - c0);
    times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(times.begin(), times.end());
  std::sort(cpus.begin(), cpus.end());
  *cpu = cpus[cpus.size() / 2];
  return times[times.size() / 2];
}

struct Run {
  ImportContext *ctx;
  explicit Run(const std::string &data_dir, double lon, double lat, double w, double h, int cols,
               int rows) {
    ctx = static_cast<ImportContext *>(std::calloc(1, sizeof(ImportContext)));
    ctx->monitor_funcs = &g_monitor_funcs;
    ctx->message_funcs = &g_message_funcs;
    std::snprintf(ctx->data_dir, sizeof ctx->data_dir, "%s", data_dir.c_str());
    set_degrees(&ctx->center_lon, lon);
    set_degrees(&ctx->center_lat, lat);
    set_degrees(&ctx->lon_width, w);
    set_degrees(&ctx->lat_width, h);
    normalize_area(ctx);  // the edges the readers use, as the main panel derives them
    ctx->grid_cols = cols;
    ctx->grid_rows = rows;
    ctx->texture_size = 1024;
  }
  ~Run() { std::free(ctx); }
  // One reading step as a run makes it: fresh grids, read, release.
  void read(int (*reader)(ImportContext *)) {
    alloc_grids(ctx);
    ctx->samples_found = 0;
    reader(ctx);
    for (int c = 0; c < ctx->grid_cols; c++) {
      std::free(ctx->grid_sum[c]);
      std::free(ctx->grid_count[c]);
    }
    std::free(ctx->grid_sum);
    std::free(ctx->grid_count);
    ctx->grid_sum = nullptr;
    ctx->grid_count = nullptr;
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_sources DATA_DIR [rounds]\n");
    return 2;
  }
  const std::string root = std::string(argv[1]) + "/";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  const std::string dem = root + "dem/", mem = root + "mem/";
  std::filesystem::create_directories(dem);
  std::filesystem::create_directories(mem);
  make_tile(dem + "E140N40.DEM");

  /* ---- GTOPO30 ---- */
  Run small(dem, kDefaultLon, kDefaultLat, 1, 1, 50, 50);
  double c_small, t_small = median_ms(
                      rounds, [&] { small.read(read_gtopo30); }, &c_small);
  int32_t small_samples = 0;
  {
    alloc_grids(small.ctx);
    read_gtopo30(small.ctx);
    small_samples = small.ctx->samples_found;
  }

  Run whole(dem, 160, 15, 40, 50, 50, 50);  // exactly the tile E140N40
  double c_whole, t_whole = median_ms(
                      rounds, [&] { whole.read(read_gtopo30); }, &c_whole);

  // The plain work a whole tile needs at least: read it all and swap every sample.
  std::vector<uint8_t> block(1 << 20);
  std::vector<int16_t> swapped(block.size() / 2);
  volatile int64_t sink = 0;
  double c_plain, t_plain = median_ms(
                      rounds,
                      [&] {
                        int fd = open((dem + "E140N40.DEM").c_str(), O_RDONLY);
                        int64_t total = 0;
                        ssize_t n;
                        while ((n = read(fd, block.data(), block.size())) > 0) {
                          for (ssize_t i = 0; i + 1 < n; i += 2)
                            swapped[i / 2] = (int16_t)(uint16_t)((block[i] << 8) | block[i + 1]);
                          total += swapped[0] + swapped[n / 2 - 1];
                        }
                        close(fd);
                        sink = sink + total;
                      },
                      &c_plain);

  /* ---- GSI ---- */
  Run gsi(mem, kDefaultLon, kDefaultLat, 1, 1, 50, 50);
  size_t mem_bytes = make_mem_files(mem, gsi.ctx);
  double c_gsi, t_gsi = median_ms(
                    rounds, [&] { gsi.read(read_gsi_mem); }, &c_gsi);

  std::printf("medians of %d rounds, wall ms (processor ms)\n", rounds);
  std::printf("GTOPO30 1 x 1 degree area, 50 x 50 grid:  %8.3f (%8.3f)  %d samples\n", t_small,
              c_small, small_samples);
  std::printf("GTOPO30 whole tile E140N40, 50 x 50 grid: %8.3f (%8.3f)\n", t_whole, c_whole);
  std::printf(
      "plain read + byte swap of that tile:      %8.3f (%8.3f)  whole tile / plain: "
      "%.2f (%.2f)\n",
      t_plain, c_plain, t_whole / t_plain, c_whole / c_plain);
  std::printf(
      "GSI default area, 140 mesh files:         %8.3f (%8.3f)  %.1f MB of text: "
      "%.0f MB/s (%.0f)\n",
      t_gsi, c_gsi, mem_bytes / 1e6, mem_bytes / 1e6 / (t_gsi / 1e3),
      mem_bytes / 1e6 / (c_gsi / 1e3));
  return 0;
}
