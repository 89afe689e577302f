/*
 * Adds elevations to a context's grids the slow way, one sample at a time, for GTOPO30 tiles and
 * for meshes already decoded into mem_elev. A sample's position becomes a fraction of the area,
 * then a cell index through cell(), and its value goes into a sum and a count. The area must be
 * set and the grids allocated beforehand, and turning sums into means is left to the caller.
 */
#include "reference.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// trunc toward zero, then the bounds test on the whole number.
bool cell(double scaled, int size, int *index) {
  // Truncation turns -0.7 into a negative zero, which passes the test as index 0, while floor
  // would have it refused. A NaN fails the comparisons and is refused.
  double t = std::trunc(scaled);
  if (!(t >= 0 && t < size)) return false;
  *index = static_cast<int>(t);
  return true;
}

bool column_of(double lon, const ImportContext *ctx, int n, int *col) {
  return cell((lon - ctx->west_lon) / (ctx->east_lon - ctx->west_lon) * (n - 1) + 0.5, n, col);
}

// Co-latitude grows southward but row 0 is the south edge, so the index is turned round: with 11
// rows the north edge gives t = 0 and row 10.
bool row_of(double colat, const ImportContext *ctx, int m, int *row) {
  int t;
  if (!cell((colat - ctx->north_colat) / (ctx->south_colat - ctx->north_colat) * (m - 1) + 0.5, m,
            &t))
    return false;
  *row = m - 1 - t;
  return true;
}

}  // namespace

int reference_read_tile(const std::string &path, int west, int width, int north_colat, int height,
                        ImportContext *ctx) {
  const int C = width * 120, R = height * 120;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::vector<unsigned char> buf(static_cast<size_t>(C) * 2);
  int result = 0;
  for (int r = 0; r < R; r++) {
    double colat = north_colat + (double)(r * R) / (R - 1) / 120;
    if (std::fread(buf.data(), 1, buf.size(), f) != buf.size()) {
      result = 1;
      break;
    }
    int row;
    if (!row_of(colat, ctx, ctx->grid_rows, &row)) continue;
    for (int c = 0; c < C; c++) {
      int v = static_cast<short>((buf[2 * c] << 8) | buf[2 * c + 1]);
      double lon = west + (double)(c * C) / (C - 1) / 120;
      const double lons[3] = {lon - 360, lon, lon + 360};
      for (double l : lons) {
        int col;
        if (column_of(l, ctx, ctx->grid_cols, &col) && v >= -1000) {
          ctx->grid_sum[col][row] += v;
          ctx->grid_count[col][row] += 1;
        }
      }
    }
    int trow;
    if (!ctx->make_texture || !row_of(colat, ctx, ctx->texture_size, &trow)) continue;
    for (int c = 0; c < C; c++) {
      int v = static_cast<short>((buf[2 * c] << 8) | buf[2 * c + 1]);
      // Unlike the grid's longitude this lacks the factor C / (C - 1): the last sample of a 40
      // degree tile lies at west + 39.99, not west + 40.
      double lon = west + (double)c / 120;
      const double lons[3] = {lon - 360, lon, lon + 360};
      for (double l : lons) {
        int col;
        if (column_of(l, ctx, ctx->texture_size, &col) && v >= -1000) {
          ctx->tex_sum[col][trow] += v;
          ctx->tex_count[col][trow] += 1;
        }
      }
    }
  }
  std::fclose(f);
  return result;
}

void reference_accumulate_mem(ImportContext *ctx, int x, int y) {
  const double W = ctx->center_lon.degrees - ctx->lon_width.degrees / 2;
  const double S = ctx->center_lat.degrees - ctx->lat_width.degrees / 2;
  for (int k = 0; k < 200; k++) {
    // x counts eighths of a degree: with W = 140, a width of 1 and x = 1124, k = 0 gives (1124 -
    // 1120) / 8 = 0.5, which is column 25 of 50.
    double u = (x - 8 * W + 0.005 * k) / (8 * ctx->lon_width.degrees);
    int col;
    if (!cell(u * (ctx->grid_cols - 1) + 0.5, ctx->grid_cols, &col)) continue;
    for (int j = 0; j < 200; j++) {
      double v = (y - 12 * S + 0.005 * j) / (12 * ctx->lat_width.degrees);
      int row, e = ctx->mem_elev[k][j];
      if (cell(v * (ctx->grid_rows - 1) + 0.5, ctx->grid_rows, &row) && e >= 0) {
        // 0.1 is not exact in binary, so the order of adding can decide the last bits of the sum.
        ctx->grid_sum[col][row] += e * 0.1;
        ctx->grid_count[col][row] += 1;
      }
    }
    int tcol;
    if (!ctx->make_texture || !cell(u * (ctx->texture_size - 1) + 0.5, ctx->texture_size, &tcol))
      continue;
    for (int j = 0; j < 200; j++) {
      double v = (y - 12 * S + 0.005 * j) / (12 * ctx->lat_width.degrees);
      int trow, e = ctx->mem_elev[k][j];
      if (cell(v * (ctx->texture_size - 1) + 0.5, ctx->texture_size, &trow) && e >= 0) {
        ctx->tex_sum[tcol][trow] += e * 0.1;
        ctx->tex_count[tcol][trow] += 1;
      }
    }
  }
}
