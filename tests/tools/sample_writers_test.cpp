// The sample-data writers, read back by parsers written here from the formats' descriptions
// (and, for tiles, by GDAL when it is installed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tools/gsi_mem_writer.h"
#include "tools/gtopo30_writer.h"

namespace {

using namespace sample;
namespace fs = std::filesystem;

/* A global 1-degree relief that is linear in longitude and latitude away from the date line,
 * so bilinear sampling must reproduce the plane exactly: z = 40 lon + 7 lat - 150. It is
 * asymmetric in both directions, so a flipped row or column order shows at once, and it has
 * sea (negative) in the west and values above 255 (a non-zero high byte) in the east. */
double plane(double lon, double lat) {
  return 40.0 * lon + 7.0 * lat - 150.0;
}

Relief plane_relief() {
  Relief r;
  r.cols = 360;
  r.rows = 181;
  r.lon0 = -180.0;
  r.lat0 = -90.0;
  r.lon_step = 1.0;
  r.lat_step = 1.0;
  r.z.resize(static_cast<size_t>(r.cols) * r.rows);
  for (int row = 0; row < r.rows; ++row)
    for (int col = 0; col < r.cols; ++col)
      r.z[static_cast<size_t>(row) * r.cols + col] =
          static_cast<float>(plane(r.lon0 + col, r.lat0 + row));
  return r;
}

using test_support::read_bytes;
using test_support::TempDir;

TEST(Gtopo30Tiles, NamesFollowTheWestEdgeAndNorthEdge) {
  std::vector<TileSpec> tiles = tile_specs();
  ASSERT_EQ(tiles.size(), 33u);
  struct Case {
    size_t index;
    const char *name;
    int columns, rows;
  } cases[] = {
      {0, "W180N90.DEM", 4800, 6000},  {8, "E140N90.DEM", 4800, 6000},
      {13, "W020N40.DEM", 4800, 6000}, {23, "E020S10.DEM", 4800, 6000},
      {30, "W000S60.DEM", 7200, 3600}, {32, "E120S60.DEM", 7200, 3600},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(gtopo30_tile_name(tiles[c.index]), c.name);
    EXPECT_EQ(tiles[c.index].columns(), c.columns) << c.name;
    EXPECT_EQ(tiles[c.index].rows(), c.rows) << c.name;
  }
  TileSpec found;
  ASSERT_TRUE(find_gtopo30_tile("w020n90", &found));
  EXPECT_EQ(found.west, -20);
  EXPECT_EQ(found.north, 90);
  EXPECT_FALSE(find_gtopo30_tile("W010N90", &found));
}

TEST(Gtopo30Tiles, TileIsBigEndianRowsFromTheNorthWithOceanMarked) {
  TempDir dir;
  TileSpec tile;
  ASSERT_TRUE(find_gtopo30_tile("W020N40", &tile));  // -20..20 E, -10..40 N
  std::string error;
  TileStats stats;
  ASSERT_TRUE(write_gtopo30_tile(dir.path(), tile, plane_relief(), &stats, &error)) << error;

  std::vector<unsigned char> bytes = read_bytes(dir.path() + "/W020N40.DEM");
  ASSERT_EQ(bytes.size(), 57600000u);
  auto sample = [&](int row, int col) {
    size_t at = (static_cast<size_t>(row) * 4800 + col) * 2;
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]));
  };
  auto expected = [&](int row, int col) {
    double lon = -20.0 + (col + 0.5) / 120.0;
    double lat = 40.0 - (row + 0.5) / 120.0;
    double z = plane(lon, lat);
    return z < 0.5 ? -9999 : static_cast<int>(std::lround(z));
  };
  // Corners, the middle, and both sides of the coast (at row 2999, 15 N, between columns 2535 and
  // 2536).
  const int rows[] = {0, 1, 2999, 5998, 5999};
  const int cols[] = {0, 1, 2535, 2536, 2537, 4799};
  for (int r : rows)
    for (int c : cols) EXPECT_EQ(sample(r, c), expected(r, c)) << "row " << r << " col " << c;
  EXPECT_EQ(sample(5999, 0), -9999);
  // The north-east corner: 40 * 19.99583 + 7 * 39.99583 - 150 = 929.8, stored as 930 = 0x03A2,
  // high byte first.
  size_t ne = 4799 * 2;
  EXPECT_EQ(bytes[ne], 0x03);
  EXPECT_EQ(bytes[ne + 1], 0xA2);
  // -9999 is D8 F1 on disc.
  EXPECT_EQ(bytes[(5999u * 4800) * 2], 0xD8);
  EXPECT_EQ(bytes[(5999u * 4800) * 2 + 1], 0xF1);
  EXPECT_EQ(stats.highest, 930);

  // GDAL, when present, reads the tile through its .HDR independently of all the above.
  if (test_support::run_process("command -v gdallocationinfo").status != 0) return;
  const test_support::ProcessResult gdal = test_support::run_process(
      "gdallocationinfo -valonly -geoloc " + dir.path() + "/W020N40.DEM 15.3 -4.2");
  const std::string line = gdal.out.substr(0, gdal.out.find('\n'));
  ASSERT_FALSE(line.empty());
  int row = static_cast<int>((40.0 - -4.2) * 120), col = static_cast<int>((15.3 + 20.0) * 120);
  EXPECT_EQ(std::atoi(line.c_str()), expected(row, col));
}

TEST(Gtopo30Tiles, ValuesBelowHalfAMetreAreOcean) {
  struct Case {
    double metres;
    int16_t stored;
  } cases[] = {{-5000.0, -9999}, {0.0, -9999},   {0.49, -9999},   {0.5, 1},
               {255.6, 256},     {8848.0, 8848}, {40000.0, 32767}};
  for (const Case &c : cases) EXPECT_EQ(gtopo30_value(c.metres), c.stored) << c.metres;
  EXPECT_EQ(gtopo30_value(std::nan("")), -9999);
}

TEST(GsiMeshes, DefaultAreaNeedsTheImportersHundredAndFortyMeshes) {
  // 140 deg 52' 16" E, 38 deg 13' 15" N, 1 x 1 deg.
  std::vector<MeshIndex> meshes =
      meshes_for_area(140.0 + 52.0 / 60 + 16.0 / 3600, 38.0 + 13.0 / 60 + 15.0 / 3600, 1.0, 1.0);
  ASSERT_EQ(meshes.size(), 140u);
  EXPECT_EQ(meshes.front().x, 1122);
  EXPECT_EQ(meshes.front().y, 452);
  EXPECT_EQ(meshes.back().x, 1131);
  EXPECT_EQ(meshes.back().y, 465);
  EXPECT_EQ(mem_file_name(meshes.front()), "564042.MEM");
  EXPECT_EQ(mem_folder_name(meshes.front()), "5640");
  EXPECT_EQ(mem_file_name({1131, 465}), "584113.MEM");
  // Each file lies on the first disc whose ranges hold its first-order mesh.
  EXPECT_EQ(mem_relative_path(meshes.front()), "50M2/DATA/5640/564042.MEM");
  EXPECT_EQ(mem_relative_path({1131, 465}), "50M1/DATA/5841/584113.MEM");  // on discs 1 and 2
  EXPECT_EQ(mem_relative_path({1000, 400}), "50M3/DATA/5025/502500.MEM");
  EXPECT_EQ(mem_relative_path({1040, 160}), "extra/DATA/2030/203000.MEM");
}

/* Reads a decimal field as the format says: leading blanks, a sign, digits. */
int field(const std::string &record, size_t at, size_t length) {
  return std::atoi(record.substr(at, length).c_str());
}

TEST(GsiMeshes, MemFileHasTheFixedRecordLayout) {
  TempDir dir;
  // 141 deg 30' E, 38 deg 25' N: x = 1132, y = 461, mesh 574154; the plane runs from about
  // 5,770 m in the south-west corner upwards, so every value needs five characters.
  const MeshIndex mesh{1132, 461};
  MemGrid *grid = new MemGrid;
  ASSERT_EQ(sample_mem_grid(plane_relief(), mesh, grid), 200 * 200);
  grid->tenths[3][7] = GSI_MESH_NO_DATA;  // one sea sample, record 4, eighth value
  const std::string path = dir.path() + "/" + mem_file_name(mesh);
  std::string error;
  ASSERT_TRUE(write_mem_file(path, mesh, *grid, &error)) << error;
  delete grid;

  std::vector<unsigned char> bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 201u * 1011u);
  std::string text(bytes.begin(), bytes.end());
  for (size_t rec = 0; rec < 201; ++rec) {
    ASSERT_EQ(text[rec * 1011 + 1009], '\r') << "record " << rec;
    ASSERT_EQ(text[rec * 1011 + 1010], '\n') << "record " << rec;
  }

  const std::string header = text.substr(0, 1009);
  EXPECT_EQ(header.substr(0, 6), "574154");
  EXPECT_EQ(field(header, 142, 3), 200);
  EXPECT_EQ(header.substr(225, 200), std::string(200, '1'));

  for (int a = 0; a < 200; ++a) {
    const std::string rec = text.substr(static_cast<size_t>(a + 1) * 1011, 1009);
    ASSERT_EQ(field(rec, 6, 3), a + 1);
    for (int i = 0; i < 200; ++i) {
      // Record 1 is the northmost row (j = 199), values run west to east (k = i).
      double lon = (mesh.x + i / 200.0) / 8.0;
      double lat = (mesh.y + (199 - a) / 200.0) / 12.0;
      const int got = field(rec, 9 + 5 * static_cast<size_t>(i), 5);
      if (a == 3 && i == 7) {
        ASSERT_EQ(got, -9999);
        continue;
      }
      // Rounded tenths of the plane; a value lying on .5 may round either way.
      ASSERT_NEAR(got, plane(lon, lat) * 10, 0.5 + 1e-6) << "record " << a + 1 << " value " << i;
    }
  }
}

// Tests make their mesh files from the text and the records: they must be the file the writer
// saves, and refuse what it refuses.
TEST(GsiMeshes, TextIsTheSavedFileAndRecordsRefuseWhatDoesNotFit) {
  TempDir dir;
  const MeshIndex mesh{1122, 452};
  auto value = [](int a, int i) { return a == 5 && i == 9 ? GSI_MESH_NO_DATA : a * 400 + i; };
  MemGrid *grid = new MemGrid;
  for (int a = 0; a < GSI_MESH_SIZE; ++a)
    for (int i = 0; i < GSI_MESH_SIZE; ++i) grid->tenths[a][i] = value(a, i);
  const std::string path = dir.path() + "/" + mem_file_name(mesh);
  std::string error;
  ASSERT_TRUE(write_mem_file(path, mesh, *grid, &error)) << error;
  delete grid;
  const std::vector<unsigned char> bytes = read_bytes(path);
  EXPECT_EQ(mem_file_text(mem_code(mesh), value), std::string(bytes.begin(), bytes.end()));

  char record[GSI_MESH_RECORD_SIZE];
  int32_t values[GSI_MESH_SIZE] = {};
  struct {
    const char *what;
    int32_t value;
    bool fits;
  } cases[] = {{"the highest", GSI_MESH_VALUE_MAX, true},
               {"above it", GSI_MESH_VALUE_MAX + 1, false},
               {"no data", GSI_MESH_NO_DATA, true},
               {"below no data", GSI_MESH_NO_DATA - 1, false}};
  for (const auto &c : cases) {
    values[GSI_MESH_SIZE - 1] = c.value;
    EXPECT_EQ(mem_data_record(record, 564042, 1, values), c.fits) << c.what;
    EXPECT_EQ(mem_file_text(564042, [&](int, int) { return c.value; }).empty(), !c.fits) << c.what;
  }
  const int fields[GSI_MESH_HEADER_FIELDS] = {564042};
  EXPECT_TRUE(mem_header_record(record, fields, 999, std::string(3, '1')));
  EXPECT_EQ(std::string(record + GSI_MESH_FLAGS_AT, 4), "111 ") << "blanks past the flags given";
  EXPECT_FALSE(mem_header_record(record, fields, 1000, "")) << "a count of four characters";
}

TEST(GsiMeshes, ValueOutOfRangeLeavesTheEarlierFileUntouched) {
  TempDir dir;
  const MeshIndex mesh{1122, 452};
  const std::string path = dir.path() + "/" + mem_file_name(mesh);
  {
    std::ofstream earlier(path);
    earlier << "earlier";
  }
  MemGrid *grid = new MemGrid;
  for (auto &row : grid->tenths)
    for (int32_t &v : row) v = 100;
  grid->tenths[199][199] = 123456;  // six characters do not fit in five
  std::string error;
  EXPECT_FALSE(write_mem_file(path, mesh, *grid, &error));
  delete grid;
  EXPECT_NE(error.find("record 200"), std::string::npos) << error;
  EXPECT_EQ(read_bytes(path).size(), 7u);
  int files = 0;
  for (const auto &entry : fs::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1) << "the temporary file was left behind";
}

}  // namespace
