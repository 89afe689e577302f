// The adaptive triangulation, checked by rasterising the triangles the host was given (not the
// builder's own bookkeeping): every grid position's height against the surface over it, the
// cells covered, the surfaces, the winding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "orogena/mesh/greedy.h"
#include "orogena/mesh/mesh_build.h"
#include "tests/orogena/mesh/mesh_run.h"

namespace {

// Fractal value noise: octaves of a hashed lattice, bilinear between lattice points.
double lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double fractal(int c, int r) {
  double sum = 0.0, amplitude = 1200.0;
  for (int octave = 0; octave < 6; octave++) {
    const double period = 64.0 / (1 << octave);
    const double fx = c / period, fy = r / period;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    const uint32_t s = 17u + static_cast<uint32_t>(octave);
    const double a = lattice(x0, y0, s) + tx * (lattice(x0 + 1, y0, s) - lattice(x0, y0, s));
    const double b =
        lattice(x0, y0 + 1, s) + tx * (lattice(x0 + 1, y0 + 1, s) - lattice(x0, y0 + 1, s));
    sum += amplitude * (a + ty * (b - a));
    amplitude *= 0.5;
  }
  return sum;
}

// What the host holds, back in grid terms: each point's column, row and height.
struct GridMesh {
  std::vector<std::array<double, 3>> points;  // c, r, height
  std::vector<std::array<int, 3>> triangles;
  std::vector<std::string> surfaces;
};

GridMesh grid_mesh(const MeshRun &run) {
  const ImportContext *ctx = run.ctx;
  EXPECT_EQ(ctx->data_type, DATA_TYPE_GTOPO30);
  // The projection's placement, undone.
  const double sx = ctx->lon_width.degrees * 111111.11111111111 / ctx->grid_cols;
  const double sz = ctx->lat_width.degrees * 111111.11111111111 / ctx->grid_rows;
  const double hc = (ctx->grid_cols - 1) * 0.5, hr = (ctx->grid_rows - 1) * 0.5;
  GridMesh m;
  for (const auto &p : run.edit.points)
    m.points.push_back(
        {p[0] / (sx * ctx->scale_x) + hc, p[2] / (sz * ctx->scale_z) + hr, p[1] / ctx->scale_y});
  for (const test_host::EditRecord::Poly &p : run.edit.polys) {
    EXPECT_EQ(p.corners.size(), 3u);
    if (p.corners.size() != 3) continue;
    m.triangles.push_back({p.corners[0], p.corners[1], p.corners[2]});
    m.surfaces.push_back(p.surface);
  }
  return m;
}

bool present(const MeshRun &run, int c, int r) {
  return run.ctx->grid_count[c][r] > 0 || run.ctx->make_sea_polygon;
}

double grid_height(const MeshRun &run, int c, int r) {
  return run.ctx->grid_count[c][r] > 0 ? run.ctx->grid_sum[c][r] : run.ctx->sea_level;
}

// Barycentric weights of (x, y) in the triangle; all >= -eps when inside or on it.
std::array<double, 3> weights(const GridMesh &m, const std::array<int, 3> &t, double x, double y) {
  const auto &a = m.points[t[0]], &b = m.points[t[1]], &c = m.points[t[2]];
  const double det = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
  const double wb = ((x - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (y - a[1])) / det;
  const double wc = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / det;
  return {1.0 - wb - wc, wb, wc};
}

struct Checked {
  double largest_error = 0.0;
  int uncovered = 0;          // positions with a point that no triangle covers
  int wrong_quarters = 0;     // cell quarters covered otherwise than the triangle pass covers them
  int overlaps = 0;           // quarters covered twice
  int wrong_surfaces = 0;     // sea not exactly the triangles without a corner with data
  int counter_clockwise = 0;  // seen from above, east right and north up
};

Checked check_mesh(const MeshRun &run, const GridMesh &m) {
  const int cols = run.ctx->grid_cols, rows = run.ctx->grid_rows;
  Checked out;
  std::vector<char> covered(static_cast<size_t>(cols) * rows, 0);
  std::vector<int> quarters(static_cast<size_t>(cols) * rows * 4, 0);
  // A point in each quarter, off every line through two grid positions.
  static const double d = 0.01 * std::sqrt(2.0), e = 0.01 * std::sqrt(3.0);
  static const double qx[4] = {0.5 + d, 0.9 - e, 0.5 - d, 0.1 + e};
  static const double qy[4] = {0.1 + e, 0.5 + d, 0.9 - e, 0.5 - d};
  for (size_t i = 0; i < m.triangles.size(); i++) {
    const auto &t = m.triangles[i];
    const auto &a = m.points[t[0]], &b = m.points[t[1]], &c = m.points[t[2]];
    if ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]) >= 0) {
      out.counter_clockwise++;
      continue;
    }
    bool land = false;
    for (int k = 0; k < 3; k++) {
      const int pc = static_cast<int>(std::lround(m.points[t[k]][0]));
      const int pr = static_cast<int>(std::lround(m.points[t[k]][1]));
      land |= run.ctx->grid_count[pc][pr] > 0;
    }
    if ((m.surfaces[i] == "sea") == land) out.wrong_surfaces++;
    const int x0 = static_cast<int>(std::floor(std::min({a[0], b[0], c[0]})));
    const int x1 = static_cast<int>(std::ceil(std::max({a[0], b[0], c[0]})));
    const int y0 = static_cast<int>(std::floor(std::min({a[1], b[1], c[1]})));
    const int y1 = static_cast<int>(std::ceil(std::max({a[1], b[1], c[1]})));
    for (int x = std::max(x0, 0); x <= std::min(x1, cols - 1); x++)
      for (int y = std::max(y0, 0); y <= std::min(y1, rows - 1); y++) {
        const auto w = weights(m, t, x, y);
        if (w[0] >= -1e-9 && w[1] >= -1e-9 && w[2] >= -1e-9) {
          const double z = w[0] * a[2] + w[1] * b[2] + w[2] * c[2];
          out.largest_error = std::max(out.largest_error, std::fabs(z - grid_height(run, x, y)));
          covered[static_cast<size_t>(x) * rows + y] = 1;
        }
        if (x == cols - 1 || y == rows - 1) continue;
        for (int q = 0; q < 4; q++) {
          const auto wq = weights(m, t, x + qx[q], y + qy[q]);
          if (wq[0] > 0 && wq[1] > 0 && wq[2] > 0)
            quarters[(static_cast<size_t>(x) * rows + y) * 4 + q]++;
        }
      }
  }
  for (int c = 0; c < cols; c++)
    for (int r = 0; r < rows; r++) {
      if (present(run, c, r) && !covered[static_cast<size_t>(c) * rows + r]) {
        // Only a position of no covered cell may stay uncovered.
        bool in_a_cell = false;
        for (int dc = -1; dc <= 0; dc++)
          for (int dr = -1; dr <= 0; dr++) {
            const int cc = c + dc, cr = r + dr;
            if (cc < 0 || cr < 0 || cc + 1 >= cols || cr + 1 >= rows) continue;
            int n = 0;
            for (int k = 0; k < 4; k++) n += present(run, cc + k / 2, cr + k % 2);
            in_a_cell |= n >= 3;
          }
        if (in_a_cell) out.uncovered++;
      }
      if (c + 1 >= cols || r + 1 >= rows) continue;
      // Corners SW, SE, NE, NW; quarter q lies on the side from corner q to corner q + 1.
      const bool corner[4] = {present(run, c, r), present(run, c + 1, r),
                              present(run, c + 1, r + 1), present(run, c, r + 1)};
      const int n = corner[0] + corner[1] + corner[2] + corner[3];
      for (int q = 0; q < 4; q++) {
        const int got = quarters[(static_cast<size_t>(c) * rows + r) * 4 + q];
        const bool want = n >= 3 && corner[q] && corner[(q + 1) % 4];
        if (got > 1) out.overlaps++;
        if ((got > 0) != want) out.wrong_quarters++;
      }
    }
  return out;
}

// Fills a run's grid; a position for which the function gives NaN has no data.
void fill(MeshRun &run, const std::function<double(int, int)> &h) {
  for (int c = 0; c < run.ctx->grid_cols; c++)
    for (int r = 0; r < run.ctx->grid_rows; r++) {
      const double v = h(c, r);
      if (std::isnan(v))
        run.clear(c, r);
      else
        run.set(c, r, v);
    }
}

}  // namespace

TEST(AdaptiveMesh, StaysWithinTheBoundAndCoversTheCells) {
  const double nan = std::nan("");
  auto island = [&](int c, int r) {
    // Sea around a rough island, and a lake without data inside it.
    const double dx = c - 60.0, dy = r - 45.0;
    if (dx * dx + dy * dy > 40.0 * 40.0) return nan;
    if ((c - 70) * (c - 70) + (r - 40) * (r - 40) < 36) return nan;
    return fractal(c, r) - 300.0;
  };
  struct Case {
    const char *name;
    int cols, rows;
    std::function<double(int, int)> height;
    double bound;
    int sea;
    bool fewer = true;  // fewer triangles than the regular triangles
  } cases[] = {
      {"fractal noise", 150, 111, fractal, 5.0, 1},
      {"fractal noise, tight", 70, 90, fractal, 0.5, 1},
      {"fractal noise, loose", 129, 129, fractal, 100.0, 1},
      // Beyond 128 or 256 cells a side (by the bound and the grid) the area is triangulated in
      // tiles that must meet.
      {"fractal noise in tiles", 2300, 140, fractal, 8.0, 1},
      {"island in tiles, sea polygon on", 1100, 1030,
       [&](int c, int r) {
         const double dx = c - 550.0, dy = r - 515.0;
         return dx * dx + dy * dy > 480.0 * 480.0 ? nan : fractal(c, r);
       },
       20.0, 1},
      {"single spike", 40, 31, [](int c, int r) { return c == 23 && r == 11 ? 900.0 : 12.0; }, 1.0,
       1},
      {"island with a lake, sea polygon on", 130, 95, island, 3.0, 1},
      {"island with a lake, sea polygon off", 130, 95, island, 3.0, 0},
      {"scattered holes, sea polygon off", 64, 50,
       [&](int c, int r) { return (c * 7 + r * 13) % 11 == 0 ? nan : fractal(c, r); }, 10.0, 0,
       false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    MeshRun run(k.cols, k.rows);
    run.ctx->data_type = DATA_TYPE_GTOPO30;
    run.ctx->max_error = k.bound;
    run.ctx->make_sea_polygon = k.sea;
    run.ctx->sea_level = -20.0;
    run.ctx->scale_y = 3.0;  // the bound is in metres before the scale
    fill(run, k.height);
    ASSERT_EQ(run.build(), RESULT_OK);
    const GridMesh m = grid_mesh(run);
    const Checked got = check_mesh(run, m);
    EXPECT_LE(got.largest_error, k.bound + 1e-9);
    EXPECT_EQ(got.uncovered, 0);
    EXPECT_EQ(got.wrong_quarters, 0);
    EXPECT_EQ(got.overlaps, 0);
    EXPECT_EQ(got.wrong_surfaces, 0);
    EXPECT_EQ(got.counter_clockwise, 0);
    // Only corners of triangles are made, and the run says what it measured.
    std::vector<char> used(m.points.size(), 0);
    for (const auto &t : m.triangles)
      for (int i : t) used[i] = 1;
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
    EXPECT_NEAR(run.ctx->adaptive_largest_error, got.largest_error, 1e-6);
    EXPECT_EQ(run.ctx->adaptive_triangles, static_cast<double>(m.triangles.size()));
    if (k.fewer) {
      EXPECT_LT(m.triangles.size(), 2 * static_cast<size_t>(k.cols - 1) * (k.rows - 1));
    }
  }
}

TEST(AdaptiveMesh, APlaneIsTwoTrianglesAndTheSpikeIsKept) {
  {
    MeshRun run(33, 33);
    run.ctx->max_error = 0.01;
    fill(run, [](int c, int r) { return 3.5 * c - 2.25 * r + 400.0; });
    ASSERT_EQ(run.build(), RESULT_OK);
    EXPECT_EQ(run.edit.points.size(), 4u);
    EXPECT_EQ(run.edit.polys.size(), 2u);
  }
  {
    MeshRun run(33, 33);
    run.ctx->data_type = DATA_TYPE_GTOPO30;
    run.ctx->max_error = 50.0;
    fill(run, [](int c, int r) { return c == 20 && r == 9 ? 1000.0 : 0.0; });
    ASSERT_EQ(run.build(), RESULT_OK);
    const GridMesh m = grid_mesh(run);
    bool spike = false;
    for (const auto &p : m.points) spike |= std::lround(p[0]) == 20 && std::lround(p[1]) == 9;
    EXPECT_TRUE(spike);
    EXPECT_LT(m.triangles.size(), 100u);
  }
}

TEST(AdaptiveMesh, SameMeshOnEveryRunAndTheEscapeKeyStopsIt) {
  std::vector<std::array<double, 3>> first;
  for (int run_index = 0; run_index < 2; run_index++) {
    MeshRun run(90, 70);
    run.ctx->max_error = 2.0;
    fill(run, fractal);
    ASSERT_EQ(run.build(), RESULT_OK);
    if (run_index == 0) {
      first = run.edit.points;
    } else {
      EXPECT_EQ(run.edit.points, first);
    }
  }
  {
    // Tiles side by side: the same triangles whatever the number of threads.
    MeshRun tiled(2100, 1500);
    fill(tiled, fractal);
    GreedyMesh one, many;
    ASSERT_EQ(greedy_triangulate(tiled.ctx, 6.0, 1, &one), RESULT_OK);
    ASSERT_EQ(greedy_triangulate(tiled.ctx, 6.0, 5, &many), RESULT_OK);
    EXPECT_GT(one.triangles, 1000u);
    ASSERT_EQ(one.triangles, many.triangles);
    ASSERT_EQ(one.points, many.points);
    EXPECT_EQ(0, std::memcmp(one.corners, many.corners, 3 * one.triangles * sizeof(int32_t)));
    EXPECT_EQ(0, std::memcmp(one.x, many.x, one.points * sizeof(int32_t)));
    EXPECT_EQ(0, std::memcmp(one.y, many.y, one.points * sizeof(int32_t)));
    greedy_free(&one);
    greedy_free(&many);
  }
  MeshRun run(90, 70);
  run.ctx->max_error = 2.0;
  fill(run, fractal);
  ASSERT_EQ(open_cancel_panel(run.ctx), RESULT_OK);
  run.abort.polls_before_escape = 3;
  EXPECT_EQ(run.build(), RESULT_CANCELLED);
  EXPECT_TRUE(run.edit.polys.empty());
}
