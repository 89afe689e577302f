#include "tools/gsi_mem_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/save_file.h"

namespace sample {

std::vector<MeshIndex> meshes_for_area(double center_lon, double center_lat, double lon_width,
                                       double lat_width) {
  const double west = center_lon - lon_width / 2;
  const double east = center_lon + lon_width / 2;
  const double south = center_lat - lat_width / 2;
  const double north = center_lat + lat_width / 2;
  const int x0 = static_cast<int>(std::trunc(west * 8));
  const int x1 = 1 - static_cast<int>(std::trunc(east * -8));
  const int y0 = static_cast<int>(std::trunc(south * 12));
  const int y1 = 1 - static_cast<int>(std::trunc(north * -12));
  std::vector<MeshIndex> meshes;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) meshes.push_back({x, y});
  return meshes;
}

int mem_code(const MeshIndex &mesh) {
  return gsi_mesh_code(mesh.x, mesh.y);
}

std::string mem_file_name(const MeshIndex &mesh) {
  char name[32];
  if (gsi_mesh_file_name(name, sizeof name, mesh.x, mesh.y) != 0) return std::string();
  return name;
}

std::string mem_folder_name(const MeshIndex &mesh) {
  char name[16];
  int n = std::snprintf(name, sizeof name, "%2d%2d", mesh.y / 8, mesh.x / 8 - 100);
  if (n < 0 || n >= static_cast<int>(sizeof name)) return std::string();
  return name;
}

std::string mem_disc_label(const MeshIndex &mesh) {
  static const struct {
    const char *label;
    int p_lo, p_hi, u_lo, u_hi;
  } discs[] = {{"50M1", 58, 68, 39, 49}, {"50M2", 30, 63, 35, 42}, {"50M3", 36, 57, 24, 38}};
  const int p = mesh.y / 8, u = mesh.x / 8 - 100;
  for (const auto &d : discs)
    if (p >= d.p_lo && p <= d.p_hi && u >= d.u_lo && u <= d.u_hi) return d.label;
  return std::string();
}

std::string mem_relative_path(const MeshIndex &mesh) {
  std::string disc = mem_disc_label(mesh);
  return (disc.empty() ? std::string("extra") : disc) + "/DATA/" + mem_folder_name(mesh) + "/" +
         mem_file_name(mesh);
}

int32_t mem_value(double metres) {
  if (!(metres >= 0.5)) return GSI_MESH_NO_DATA;
  if (metres >= 9999.9) return 99999;
  return static_cast<int32_t>(std::lround(metres * 10.0));
}

int sample_mem_grid(const Relief &relief, const MeshIndex &mesh, MemGrid *grid) {
  Weight columns[GSI_MESH_SIZE];
  for (int k = 0; k < GSI_MESH_SIZE; ++k)
    columns[k] = lon_weight(relief, (mesh.x + k / 200.0) / 8.0);
  int land = 0;
  for (int a = 0; a < GSI_MESH_SIZE; ++a) {
    const int j = GSI_MESH_SIZE - 1 - a;
    const Weight lat = lat_weight(relief, (mesh.y + j / 200.0) / 12.0);
    for (int k = 0; k < GSI_MESH_SIZE; ++k) {
      int32_t v = mem_value(sample_bilinear(relief, columns[k], lat));
      grid->tenths[a][k] = v;
      if (v != GSI_MESH_NO_DATA) ++land;
    }
  }
  return land;
}

namespace {

/* Formats into a record at offset `at`; false when the text would not fit exactly. */
bool put(char *record, int at, int width, int value) {
  char field[16];
  int n = std::snprintf(field, sizeof field, "%*d", width, value);
  if (n != width) return false;
  std::memcpy(record + at, field, static_cast<std::size_t>(width));
  return true;
}

}  // namespace

bool write_mem_file(const std::string &path, const MeshIndex &mesh, const MemGrid &grid,
                    std::string *error) {
  char record[GSI_MESH_RECORD_SIZE];
  const int code = mem_code(mesh);

  /* --- Header: twelve fields, the record count, one flag per record --- */
  std::memset(record, ' ', sizeof record);
  bool ok = true;
  for (int f = 0, at = 0; f < GSI_MESH_HEADER_FIELDS; at += gsi_mesh_header_widths[f], ++f)
    ok = put(record, at, gsi_mesh_header_widths[f], f == 0 ? code : 0) && ok;
  ok = put(record, GSI_MESH_COUNT_AT, GSI_MESH_COUNT_WIDTH, GSI_MESH_SIZE) && ok;
  std::memset(record + GSI_MESH_FLAGS_AT, '1', GSI_MESH_SIZE);
  record[GSI_MESH_RECORD_CHARS] = '\r';
  record[GSI_MESH_RECORD_CHARS + 1] = '\n';
  if (!ok) {
    *error = path + ": mesh code out of range";
    return false;
  }

  SaveFile file;
  if (!file.open(path, error)) return false;
  file.write(record, sizeof record);

  /* --- Data records, north to south --- */
  for (int a = 0; a < GSI_MESH_SIZE; ++a) {
    ok = put(record, 0, GSI_MESH_CODE_WIDTH, code) &&
         put(record, GSI_MESH_NUMBER_AT, GSI_MESH_NUMBER_WIDTH, a + 1);
    for (int i = 0; i < GSI_MESH_SIZE && ok; ++i) {
      int32_t v = grid.tenths[a][i];
      ok = v >= GSI_MESH_NO_DATA && v <= 99999 &&
           put(record, GSI_MESH_VALUES_AT + GSI_MESH_VALUE_WIDTH * i, GSI_MESH_VALUE_WIDTH, v);
    }
    if (!ok) {
      *error = path + ": value out of range in record " + std::to_string(a + 1);
      return false;  // the temporary file is removed; nothing replaces the target
    }
    file.write(record, sizeof record);
  }
  return file.commit(error);
}

}  // namespace sample
