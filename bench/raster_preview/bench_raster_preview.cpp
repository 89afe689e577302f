// The GDAL raster preview's builder alone, in one process, run by hand (never by ctest):
//
//   bench_raster_preview DIR [RUNS]
//
// Builds the preview of the rasters below DIR (for example a mosaic that run_bench.sh made) on
// 1, 2, 4 and the default number of threads; median wall and CPU milliseconds of RUNS builds
// each, the first build (GDAL's start, the files' first read) left out.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "vistamap/RasterPreview.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_raster_preview DIR [RUNS]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? atoi(argv[2]) : 7;
  std::vector<uint8_t> image(PREVIEW_BYTES);
  BuildRasterPreview(folder, image.data(), {});
  for (int threads : {1, 2, 4, 0}) {
    std::vector<double> wall, cpu;
    int rasters = 0;
    for (int i = 0; i < runs; i++) {
      std::vector<uint8_t> fresh(PREVIEW_BYTES);
      RasterPreviewOptions options;
      options.threads = threads;
      const double w0 = now_ms(), c0 = cpu_ms();
      RasterPreviewResult r = BuildRasterPreview(folder, fresh.data(), options);
      wall.push_back(now_ms() - w0);
      cpu.push_back(cpu_ms() - c0);
      rasters = r.rasters;
    }
    printf("%s threads: %d rasters, median %.1f ms wall, %.1f ms CPU\n",
           threads == 0 ? "default" : std::to_string(threads).c_str(), rasters, median(wall),
           median(cpu));
  }
  return 0;
}
