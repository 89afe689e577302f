// The print files in the programs people print with: PrusaSlicer slices the .stl and the
// .3mf as they are (no scaling, no arranging, no warning) and takes the .3mf as one object of
// its named parts in place; admesh finds every body closed, the globe and the poles included.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "modeler/mesh/host_mesh.h"
#include "tests/modeler/mesh/relief_fixture.h"
#include "tests/modeler/mesh/threemf_reader.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::run_process;

bool have(const char *program) {
  return run_process(std::string("command -v ") + program).status == 0;
}

void save(const modeler::HostMesh *mesh, const std::string &path,
          const modeler::MeshSaveOptions &options) {
  std::string error;
  ASSERT_TRUE(modeler::mesh_save(mesh, path, options, nullptr, &error)) << error;
}

// Lines of PrusaSlicer's log that warn or fail (its trace lines aside).
std::string complaints(const std::string &log) {
  std::string out, line;
  std::istringstream in(log);
  while (std::getline(in, line)) {
    std::string lower = line;
    for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.find("warn") != std::string::npos || lower.find("error") != std::string::npos ||
        lower.find("could not") != std::string::npos)
      out += line + "\n";
  }
  return out;
}

// admesh's figures for one STL: every repair count zero, the volume positive.
void expect_admesh_clean(const test_support::TempDir &dir, const std::string &name,
                         int parts = -1) {
  SCOPED_TRACE(name);
  const test_support::ProcessResult r = run_process("admesh '" + name + "'", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto figure = [&](const std::string &label) {
    std::smatch m;
    std::regex line(label + R"(\s*:\s*(-?[0-9.]+))");
    EXPECT_TRUE(std::regex_search(r.out, m, line)) << label << "\n" << r.out;
    return m.empty() ? -1.0 : std::stod(m[1]);
  };
  if (parts > 0) {
    EXPECT_EQ(figure("Number of parts"), parts);
  }
  EXPECT_GT(figure("Volume"), 0.0);
  for (const char *zero :
       {"Facets with 1 disconnected edge", "Facets with 2 disconnected edges",
        "Facets with 3 disconnected edges", "Degenerate facets", "Edges fixed", "Facets removed",
        "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"})
    EXPECT_EQ(figure(zero), 0.0) << zero;
}

void write_stl(const std::string &path, const std::vector<std::array<float, 9>> &tris) {
  std::ofstream out(path, std::ios::binary);
  char head[84] = "part of a .3mf";
  const std::uint32_t count = static_cast<std::uint32_t>(tris.size());
  std::memcpy(head + 80, &count, 4);
  out.write(head, 84);
  for (const auto &t : tris) {
    const double u[3] = {t[3] - t[0], t[4] - t[1], t[5] - t[2]};
    const double v[3] = {t[6] - t[0], t[7] - t[1], t[8] - t[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float normal[3] = {float(n[0] / length), float(n[1] / length), float(n[2] / length)};
    out.write(reinterpret_cast<const char *>(normal), 12);
    out.write(reinterpret_cast<const char *>(t.data()), 36);
    out.write("\0\0", 2);
  }
}

}  // namespace

TEST(PrintSlicer, PrusaSlicerSlicesBothFilesAsTheyAre) {
  if (!have("prusa-slicer")) GTEST_SKIP() << "prusa-slicer is not installed";
  test_support::TempDir dir;
  relief_fixture::MeshPtr mesh = relief_fixture::flat(60, 45);
  modeler::MeshSaveOptions options;
  options.print_size_mm = 150;
  save(mesh.get(), dir.file("t.stl"), options);
  options.bands = 4;
  save(mesh.get(), dir.file("t.3mf"), options);

  for (const char *name : {"t.stl", "t.3mf"}) {
    SCOPED_TRACE(name);
    const std::string gcode = std::string(name) + ".gcode";
    const test_support::ProcessResult r = run_process(
        std::string("prusa-slicer --export-gcode ") + name + " --output " + gcode + " 2>&1",
        dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(complaints(r.out), "");
    EXPECT_GT(test_support::read_file(dir.file(gcode)).size(), 1000u);
  }

  // One object, closed, at the printed size where the file put it.
  const test_support::ProcessResult info =
      run_process("prusa-slicer --info t.3mf 2>/dev/null", dir.path());
  ASSERT_EQ(info.status, 0);
  std::size_t objects = 0;
  for (std::size_t at = info.out.find("[t.3mf]"); at != std::string::npos;
       at = info.out.find("[t.3mf]", at + 1))
    objects++;
  EXPECT_EQ(objects, 1u) << info.out;
  EXPECT_NE(info.out.find("manifold = yes"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("size_x = 150.0"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("min_x = -75.0"), std::string::npos) << info.out;

  // Its parts, as PrusaSlicer keeps them when it saves the object again: by name, each with
  // nothing repaired.
  threemf::Model model;
  std::string error;
  ASSERT_TRUE(threemf::read(dir.file("t.3mf"), &model, &error)) << error;
  ASSERT_EQ(model.materials.size(), 5u);
  const test_support::ProcessResult again = run_process(
      "prusa-slicer --export-3mf --output again.3mf t.3mf >/dev/null 2>&1 && "
      "unzip -p again.3mf Metadata/Slic3r_PE_model.config",
      dir.path());
  ASSERT_EQ(again.status, 0) << again.err;
  std::size_t volumes = 0;
  for (std::size_t at = again.out.find("<volume "); at != std::string::npos;
       at = again.out.find("<volume ", at + 1))
    volumes++;
  EXPECT_EQ(volumes, model.materials.size()) << again.out;
  for (const threemf::Material &m : model.materials)
    EXPECT_NE(again.out.find("value=\"" + m.name + "\""), std::string::npos) << m.name;
  EXPECT_EQ(std::regex_search(again.out, std::regex(R"((fixed|facets_[a-z]+|edges)="[1-9])")),
            false)
      << again.out;
}

TEST(PrintSlicer, AdmeshFindsEveryBodyClosed) {
  if (!have("admesh")) FAIL() << "admesh is not installed: run scripts/install-deps.sh";
  test_support::TempDir dir;
  // The 3MF's parts, each written as an STL of its own.
  relief_fixture::MeshPtr flat = relief_fixture::flat();
  modeler::MeshSaveOptions options;
  options.print_size_mm = 150;
  options.bands = 3;
  save(flat.get(), dir.file("t.3mf"), options);
  threemf::Model model;
  std::string error;
  ASSERT_TRUE(threemf::read(dir.file("t.3mf"), &model, &error)) << error;
  ASSERT_EQ(model.materials.size(), 4u);
  for (std::uint32_t m = 0; m < model.materials.size(); m++) {
    const std::string name = "part" + std::to_string(m) + ".stl";
    write_stl(dir.file(name), model.part(m));
    expect_admesh_clean(dir, name);
  }

  // Geocentric solids: the whole globe, an area to the North Pole, a ring around the South
  // Pole.
  struct Case {
    const char *name;
    double west, east, south_colat, north_colat;
    int cols, rows;
  } cases[] = {
      {"globe.stl", -180, 180, 180, 0, 25, 13},
      {"north.stl", -20, 20, 20, 0, 9, 6},
      {"south.stl", -180, 180, 180, 170, 25, 4},
  };
  for (const Case &c : cases) {
    relief_fixture::MeshPtr mesh =
        relief_fixture::sphere(c.west, c.east, c.south_colat, c.north_colat, c.cols, c.rows);
    save(mesh.get(), dir.file(c.name), modeler::MeshSaveOptions());
    expect_admesh_clean(dir, c.name, 1);
  }
}
