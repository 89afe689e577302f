// Loading both preview images against a plain sequential read of the same two files from the
// page cache. Prints the median of each over the rounds, and their ratios. The loader only opens
// the files: their rows are read as the canvas draws them (bench_canvas times that).
//
//   build/bin/bench_preview_load [rounds]      (default 31)
//
// Baselines, both reading each file start to end with read() in 1 MiB calls:
//   read-only:  into one small buffer that is reused (what `cat > /dev/null` does);
//   read-keep:  into a fresh 16 MiB buffer per file, released after (the data ends in memory,
//               as the loader's must).
// The loader is timed as the activation calls it, load_preview_images(), and its clean-up
// free_preview_images() separately. The rounds interleave the three so that they share the
// machine's state.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "orogena/panel/preview_loader.h"

static double now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

static const char *const kNames[2] = {PREVIEW_PATH_MEM50, PREVIEW_PATH_GTOPO30};
static const size_t kChunk = 1 << 20;

static long read_file(const char *path, unsigned char *buf, bool advance) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  long total = 0;
  ssize_t got;
  while ((got = read(fd, advance ? buf + total : buf, kChunk)) > 0) total += got;
  close(fd);
  return total;
}

static double read_only(unsigned char *buf) {
  double t0 = now_ms();
  for (const char *name : kNames) read_file(name, buf, false);
  return now_ms() - t0;
}

static double read_keep() {
  double t0 = now_ms();
  for (const char *name : kNames) {
    unsigned char *image = (unsigned char *)malloc(PREVIEW_BYTES);
    if (image == NULL || read_file(name, image, true) != PREVIEW_BYTES) abort();
    free(image);
  }
  return now_ms() - t0;
}

static LWMonitor *no_monitor(const char *, const char *) {
  return NULL;
}

static double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int main(int argc, char **argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 31;
  if (rounds < 1) rounds = 1;

  /* --- Two preview files in a directory of their own --- */
  char dir[] = "/tmp/bench_preview_XXXXXX";
  if (mkdtemp(dir) == NULL || chdir(dir) != 0) return 1;
  std::vector<unsigned char> row(PREVIEW_SIDE);
  for (int t = 0; t < 2; t++) {
    FILE *f = fopen(kNames[t], "wb");
    if (f == NULL) return 1;
    for (int r = 0; r < PREVIEW_SIDE; r++) {
      for (int c = 0; c < PREVIEW_SIDE; c++) row[c] = (unsigned char)(r * 31 + c * 7 + t);
      fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
  }

  ImportContext *ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
  LWMonitorFuncs monitor_funcs = {no_monitor, NULL};
  ctx->monitor_funcs = &monitor_funcs;
  std::vector<unsigned char> buf(kChunk);
  read_only(buf.data());  // into the page cache

  std::vector<double> plain, keep, load, alloc, read, release;
  for (int i = 0; i < rounds; i++) {
    plain.push_back(read_only(buf.data()));
    keep.push_back(read_keep());
    double t0 = now_ms();
    load_preview_images(ctx);
    double t1 = now_ms();
    free_preview_images(ctx);
    double t2 = now_ms();
    load.push_back(t1 - t0);
    release.push_back(t2 - t1);
    // The same work in its two halves: allocation (first touch of fresh memory) and reading.
    t0 = now_ms();
    alloc_preview_images(ctx);
    t1 = now_ms();
    read_preview_images(ctx);
    t2 = now_ms();
    free_preview_images(ctx);
    alloc.push_back(t1 - t0);
    read.push_back(t2 - t1);
  }
  load_preview_images(ctx);
  int ok = ctx->preview[0].loaded && ctx->preview[1].loaded;
  free_preview_images(ctx);

  double p = median(plain), k = median(keep), l = median(load), r = median(release);
  printf("rounds %d, both files %ld bytes, loaded %s\n", rounds, 2 * PREVIEW_BYTES,
         ok ? "yes" : "NO");
  printf("plain read, reused buffer   %8.2f ms\n", p);
  printf("plain read into fresh memory %7.2f ms\n", k);
  printf("load_preview_images          %7.2f ms   %.2fx reused, %.2fx fresh\n", l, l / p, l / k);
  printf("  of which alloc_preview_images %5.2f ms, read_preview_images %.2f ms\n", median(alloc),
         median(read));
  printf("free_preview_images          %7.2f ms\n", r);

  for (const char *name : kNames) unlink(name);
  if (chdir("/") != 0 || rmdir(dir) != 0) return 1;
  free(ctx);
  return ok ? 0 : 1;
}
