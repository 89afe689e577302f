// `modeler import --max-error` end to end on the sample data: the saved mesh, read back and
// rasterised over the grid that a regular import of the same area saves, stays within the
// bound at every grid point and covers what the regular mesh covers; its STL is a closed solid
// for admesh and its .glb passes the Khronos validator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::run_process;

struct Obj {
  std::vector<std::array<double, 3>> v;
  std::vector<std::array<int, 3>> f;
};

Obj read_obj(const std::string &path) {
  Obj o;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "v") {
      std::array<double, 3> p{};
      s >> p[0] >> p[1] >> p[2];
      o.v.push_back(p);
    } else if (tag == "f") {
      std::vector<int> corners;
      std::string token;
      while (s >> token) corners.push_back(std::stoi(token) - 1);
      EXPECT_EQ(corners.size(), 3u) << line;
      if (corners.size() == 3) o.f.push_back({corners[0], corners[1], corners[2]});
    }
  }
  return o;
}

constexpr double kSeaLevel = -777.0;  // marks the positions without data in the regular mesh

class AdaptiveImport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test_support::TempDir("adaptive_import");
    const std::string make = std::string(TEST_BIN_DIR) + "/make-sample-data";
    test_support::ProcessResult r =
        run_process(make + " --out data --tiles E060N40,E140N90,W180N90", dir_->path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static test_support::ProcessResult import(const std::string &area, const std::string &extra,
                                            const std::string &save) {
    return run_process(std::string(TEST_BIN_DIR) +
                           "/modeler import --type gtopo30 --dir data/gtopo30 " + area + " " +
                           extra + " --save " + save,
                       dir_->path());
  }

  static test_support::TempDir *dir_;
};

test_support::TempDir *AdaptiveImport::dir_ = nullptr;

// Barycentric weights of (x, y) in triangle (a, b, c) of the grid plane.
std::array<double, 3> weights(const std::array<double, 2> &a, const std::array<double, 2> &b,
                              const std::array<double, 2> &c, double x, double y) {
  const double det = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
  const double wb = ((x - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (y - a[1])) / det;
  const double wc = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / det;
  return {1.0 - wb - wc, wb, wc};
}

}  // namespace

TEST_F(AdaptiveImport, SavedMeshStaysWithinTheBoundOfTheRegularGrid) {
  struct Case {
    const char *name, *area;
    int cols, rows;
    double bound;
    int sea;
  } cases[] = {
      {"Himalaya", "--center 86E 28N --size 4 3", 480, 360, 10.0, 1},
      {"Himalaya, tight", "--center 86E 28N --size 2 2", 240, 240, 1.0, 1},
      {"across 180 with sea, sea polygon on", "--center 180E 64N --size 6 2", 500, 200, 5.0, 1},
      {"across 180 with sea, sea polygon off", "--center 180E 64N --size 6 2", 500, 200, 5.0, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string sea_level = "--option 'Sea level=" + std::to_string(kSeaLevel) + "'";
    const std::string grid = " --grid " + std::to_string(k.cols) + " " + std::to_string(k.rows);
    // The regular mesh of the same grid, every position a point: its heights are the grid's.
    test_support::ProcessResult reg =
        import(std::string(k.area) + grid, "--option 'Sea polygon=1' " + sea_level, "regular.obj");
    ASSERT_EQ(reg.status, 0) << reg.err;
    const Obj ref = read_obj(dir_->file("regular.obj"));
    ASSERT_EQ(ref.v.size(), static_cast<size_t>(k.cols) * k.rows);
    auto at = [&](int c, int r) { return ref.v[static_cast<size_t>(c) * k.rows + r]; };
    auto has_point = [&](int c, int r) { return k.sea || at(c, r)[1] != kSeaLevel; };
    const double x0 = at(0, 0)[0], dx = at(1, 0)[0] - x0;
    const double z0 = at(0, 0)[2], dz = at(0, 1)[2] - z0;

    test_support::ProcessResult ad = import(std::string(k.area) + grid,
                                            "--max-error " + std::to_string(k.bound) +
                                                " --option 'Sea polygon=" + std::to_string(k.sea) +
                                                "' " + (k.sea ? sea_level : ""),
                                            "adaptive.obj");
    ASSERT_EQ(ad.status, 0) << ad.err;
    const Obj m = read_obj(dir_->file("adaptive.obj"));
    ASSERT_FALSE(m.f.empty());
    EXPECT_LT(m.f.size(), ref.f.size() / 2);

    std::vector<std::array<double, 2>> cr;
    for (const auto &p : m.v) {
      const double c = (p[0] - x0) / dx, r = (p[2] - z0) / dz;
      EXPECT_NEAR(c, std::round(c), 1e-6);
      EXPECT_NEAR(r, std::round(r), 1e-6);
      cr.push_back({std::round(c), std::round(r)});
    }
    double largest = 0.0;
    std::vector<int> covered(static_cast<size_t>(k.cols) * k.rows, 0);
    std::vector<int> quarters(static_cast<size_t>(k.cols) * k.rows * 4, 0);
    // A point in each quarter, off every line through two grid positions.
    static const double d = 0.01 * std::sqrt(2.0), e = 0.01 * std::sqrt(3.0);
    static const double qx[4] = {0.5 + d, 0.9 - e, 0.5 - d, 0.1 + e};
    static const double qy[4] = {0.1 + e, 0.5 + d, 0.9 - e, 0.5 - d};
    for (const auto &t : m.f) {
      const auto &a = cr[t[0]], &b = cr[t[1]], &c = cr[t[2]];
      const int xa = static_cast<int>(std::min({a[0], b[0], c[0]}));
      const int xb = static_cast<int>(std::max({a[0], b[0], c[0]}));
      const int ya = static_cast<int>(std::min({a[1], b[1], c[1]}));
      const int yb = static_cast<int>(std::max({a[1], b[1], c[1]}));
      for (int x = xa; x <= xb; x++)
        for (int y = ya; y <= yb; y++) {
          const auto w = weights(a, b, c, x, y);
          if (w[0] >= -1e-9 && w[1] >= -1e-9 && w[2] >= -1e-9) {
            const double h = w[0] * m.v[t[0]][1] + w[1] * m.v[t[1]][1] + w[2] * m.v[t[2]][1];
            largest = std::max(largest, std::fabs(h - at(x, y)[1]));
            covered[static_cast<size_t>(x) * k.rows + y]++;
          }
          if (x == xb || y == yb) continue;
          for (int q = 0; q < 4; q++) {
            const auto wq = weights(a, b, c, x + qx[q], y + qy[q]);
            if (wq[0] > 0 && wq[1] > 0 && wq[2] > 0)
              quarters[(static_cast<size_t>(x) * k.rows + y) * 4 + q]++;
          }
        }
    }
    EXPECT_LE(largest, k.bound + 1e-6);
    int wrong = 0, uncovered = 0;
    for (int c = 0; c + 1 < k.cols; c++)
      for (int r = 0; r + 1 < k.rows; r++) {
        const bool corner[4] = {has_point(c, r), has_point(c + 1, r), has_point(c + 1, r + 1),
                                has_point(c, r + 1)};
        const int n = corner[0] + corner[1] + corner[2] + corner[3];
        for (int q = 0; q < 4; q++) {
          const int got = quarters[(static_cast<size_t>(c) * k.rows + r) * 4 + q];
          wrong += got != (n >= 3 && corner[q] && corner[(q + 1) % 4] ? 1 : 0);
        }
      }
    if (k.sea)
      for (int v : covered) uncovered += v == 0;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(uncovered, 0);

    // The run says what it made and measured.
    std::smatch said;
    ASSERT_TRUE(std::regex_search(
        ad.err, said,
        std::regex(R"(Adaptive mesh: ([0-9]+) triangles\s+within ([0-9.]+) m of the grid; )"
                   R"(largest error ([0-9.]+) m)")))
        << ad.err;
    EXPECT_EQ(std::stoul(said[1]), m.f.size());
    EXPECT_DOUBLE_EQ(std::stod(said[2]), k.bound);
    EXPECT_NEAR(std::stod(said[3]), largest, 1e-3);
  }
}

TEST_F(AdaptiveImport, GridsBeyond512AndEveryWriter) {
  const std::string area = "--center 86E 28N --size 10 10 --grid 1000 1000";
  test_support::ProcessResult regular = import(area, "", "regular.stl");
  ASSERT_EQ(regular.status, 0) << regular.err;
  EXPECT_NE(regular.err.find("becomes 512 x 512"), std::string::npos) << regular.err;
  for (const char *file : {"adaptive.stl", "adaptive.glb", "adaptive.obj"}) {
    test_support::ProcessResult r = import(area, "--max-error 5", file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("becomes"), std::string::npos) << r.err;
  }
  // 1000 columns: the kept points stand on a 1000-point grid's columns.
  const Obj m = read_obj(dir_->file("adaptive.obj"));
  double lo = 1e300, hi = -1e300;
  for (const auto &p : m.v) lo = std::min(lo, p[0]), hi = std::max(hi, p[0]);
  for (const auto &p : m.v) {
    const double c = (p[0] - lo) / (hi - lo) * 999.0;
    ASSERT_NEAR(c, std::round(c), 1e-6);
  }

  if (run_process("command -v admesh").status != 0)
    FAIL() << "admesh is not installed: run scripts/install-deps.sh";
  test_support::ProcessResult stl = run_process("admesh adaptive.stl", dir_->path());
  ASSERT_EQ(stl.status, 0) << stl.err;
  auto figure = [&](const std::string &label) {
    std::smatch f;
    EXPECT_TRUE(std::regex_search(stl.out, f, std::regex(label + R"(\s*:\s*(-?[0-9.]+))")))
        << label << "\n"
        << stl.out;
    return f.empty() ? -1.0 : std::stod(f[1]);
  };
  EXPECT_EQ(figure("Number of parts"), 1.0);
  EXPECT_GT(figure("Volume"), 0.0);
  for (const char *zero : {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
                           "Facets reversed", "Backwards edges"})
    EXPECT_EQ(figure(zero), 0.0) << zero;

  const std::string clients = std::string(TEST_SOURCE_DIR) + "/tests/clients";
  if (access((clients + "/node_modules/gltf-validator").c_str(), F_OK) != 0)
    FAIL() << "the npm packages of tests/clients are not installed: run scripts/install-deps.sh";
  test_support::ProcessResult glb = run_process(
      "node '" + clients + "/validate.mjs' '" + dir_->file("adaptive.glb") + "'", dir_->path());
  EXPECT_EQ(glb.status, 0) << glb.out << glb.err;
}
