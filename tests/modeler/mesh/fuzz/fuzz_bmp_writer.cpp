// The BMP texture writer on random sizes, colours and cell values (NaN and infinities
// included): no crash, no undefined conversion, and always a whole file of the size and header
// the side asks for, whose cells without data have the no-data colour.
//
// Input: 2 bytes side (0..300), 1 byte flags, 18 ramp components (bytes / 255, or 8 raw bytes
// each when flag 2 is set), then 4-byte float means for cells from the south-west, column by
// column; the rest of the cells have no data.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orogena/mesh/mesh_build.h"

static std::string output_path() {
  const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/fuzz-bmp-" + std::to_string(getpid()) + ".bmp";
}

static uint32_t le32(const std::string &s, size_t at) {
  return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 |
         (uint32_t)(uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  const int32_t n = (int32_t)((data[0] | data[1] << 8) % 301);
  const uint8_t flags = data[2];
  data += 3;
  size -= 3;

  static ImportContext *ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
  static const std::string path = output_path();
  ctx->texture_size = n;
  ctx->make_texture = 1;
  ctx->make_sea_polygon = flags & 1;
  snprintf(ctx->texture_path, sizeof ctx->texture_path, "%s", path.c_str());
  for (int k = 0; k < 6; k++)
    for (int i = 0; i < 3; i++) {
      double v = 0.5;
      if (flags & 2) {
        if (size >= 8) {
          memcpy(&v, data, 8);
          data += 8;
          size -= 8;
        }
      } else if (size >= 1) {
        v = data[0] / 255.0;
        data++;
        size--;
      }
      ctx->ramp_colors[k][i] = v;
    }

  std::vector<double> sums((size_t)n * (size_t)n, 0.0);
  std::vector<int32_t> counts((size_t)n * (size_t)n, 0);
  std::vector<double *> sum_columns((size_t)n + 1);
  std::vector<int32_t *> count_columns((size_t)n + 1);
  for (int32_t x = 0; x < n; x++) {
    sum_columns[(size_t)x] = sums.data() + (size_t)x * (size_t)n;
    count_columns[(size_t)x] = counts.data() + (size_t)x * (size_t)n;
  }
  for (size_t cell = 0; cell < sums.size() && size >= 4; cell++, data += 4, size -= 4) {
    float mean;
    memcpy(&mean, data, 4);
    sums[cell] = mean;
    counts[cell] = 1;
  }
  ctx->tex_sum = sum_columns.data();
  ctx->tex_count = count_columns.data();

  if (write_texture(ctx) != RESULT_OK) abort();
  ctx->tex_sum = NULL;
  ctx->tex_count = NULL;

  FILE *f = fopen(path.c_str(), "rb");
  if (f == NULL) abort();
  std::string file;
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, f)) > 0;) file.append(buffer, got);
  fclose(f);
  const size_t row = 3 * (size_t)n + (4 - (3 * (size_t)n) % 4) % 4;
  if (file.size() != 54 + row * (size_t)n) abort();
  if (file[0] != 'B' || file[1] != 'M' || le32(file, 2) != file.size()) abort();
  if (le32(file, 18) != (uint32_t)n || le32(file, 22) != (uint32_t)n) abort();
  const double *no_data = ctx->ramp_colors[ctx->make_sea_polygon ? RAMP_SEA : RAMP_LOW];
  for (int32_t x = 0; x < n; x++)
    for (int32_t y = 0; y < n; y++) {
      if (counts[(size_t)x * (size_t)n + (size_t)y] != 0) continue;
      const size_t at = 54 + (size_t)y * row + 3 * (size_t)x;
      for (int i = 0; i < 3; i++) {
        const double c = 255.0 * no_data[2 - i];
        const uint8_t want =
            c > -2147483648.0 && c < 2147483648.0 ? (uint8_t)((uint32_t)(int32_t)c & 0xFF) : 0;
        if ((uint8_t)file[at + (size_t)i] != want) abort();
      }
    }
  return 0;
}
