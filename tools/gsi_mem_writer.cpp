/*
 * Picks the meshes that cover an area, names their files and folders, samples a relief into a grid
 * of tenths and formats that grid as fixed-width records. write_mem_file() sends the records to
 * disk one by one, while mem_file_text() builds a whole file in memory from a callback. Both use
 * made_header() and mem_data_record(), so their layouts stay alike. A number that does not fit its
 * field fails the whole file instead of shifting the columns after it.
 */
#include "tools/gsi_mem_writer.h"

#include <algorithm>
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
  // For an area 0.25 degrees wide around 138.5 E, west is 138.375 and x0 = 1107; east is 138.625,
  // so x1 = 1 + 1109 = 1110. The range is inclusive and reaches one column past the mesh that
  // starts on the east edge.
  const int x0 = static_cast<int>(std::trunc(west * GSI_MESHES_PER_DEGREE_LON));
  const int x1 = 1 - static_cast<int>(std::trunc(east * -GSI_MESHES_PER_DEGREE_LON));
  const int y0 = static_cast<int>(std::trunc(south * GSI_MESHES_PER_DEGREE_LAT));
  const int y1 = 1 - static_cast<int>(std::trunc(north * -GSI_MESHES_PER_DEGREE_LAT));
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
  char name[32];
  if (gsi_mesh_folder_name(name, sizeof name, gsi_mesh_p(mesh.y), gsi_mesh_u(mesh.x)) != 0)
    return std::string();
  return name;
}

std::string mem_disc_label(const MeshIndex &mesh) {
  const int p = gsi_mesh_p(mesh.y), u = gsi_mesh_u(mesh.x);
  for (const GsiDisc &d : gsi_discs)
    if (p >= d.p_lo && p <= d.p_hi && u >= d.u_lo && u <= d.u_hi) return d.label;
  return std::string();
}

std::string mem_relative_path(const MeshIndex &mesh) {
  std::string disc = mem_disc_label(mesh);
  return (disc.empty() ? std::string("extra") : disc) + "/" GSI_DISC_DATA_FOLDER "/" +
         mem_folder_name(mesh) + "/" + mem_file_name(mesh);
}

int32_t mem_value(double metres) {
  // The negated test also sends NaN to no data. From 0.5 m up the value is rounded to tenths:
  // 1234.56 m becomes 12346.
  if (!(metres >= 0.5)) return GSI_MESH_NO_DATA;
  // Capped before rounding, so that a huge height can neither overflow the integer nor outgrow its
  // field.
  if (metres >= GSI_MESH_VALUE_MAX / 10.0) return GSI_MESH_VALUE_MAX;
  return static_cast<int32_t>(std::lround(metres * 10.0));
}

int sample_mem_grid(const Relief &relief, const MeshIndex &mesh, MemGrid *grid) {
  // The longitudes are the same in every row, so their weights are worked out once.
  Weight columns[GSI_MESH_SIZE];
  for (int k = 0; k < GSI_MESH_SIZE; ++k)
    columns[k] = lon_weight(
        relief, (mesh.x + k / static_cast<double>(GSI_MESH_SIZE)) / GSI_MESHES_PER_DEGREE_LON);
  int land = 0;
  for (int a = 0; a < GSI_MESH_SIZE; ++a) {
    // Records run from the north but mesh.y counts northward: a = 0 samples j = 199, and a = 199
    // samples j = 0, the mesh's south edge.
    const int j = GSI_MESH_SIZE - 1 - a;
    const Weight lat = lat_weight(
        relief, (mesh.y + j / static_cast<double>(GSI_MESH_SIZE)) / GSI_MESHES_PER_DEGREE_LAT);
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
  // The width given to snprintf is only a minimum. In a field of 5, the value 123456 prints 6
  // characters and is refused.
  if (n != width) return false;
  // Copies the digits without the terminating zero, which would overwrite the start of the next
  // field.
  std::memcpy(record + at, field, static_cast<std::size_t>(width));
  return true;
}

}  // namespace

bool mem_header_record(char *record, const int fields[GSI_MESH_HEADER_FIELDS], int count,
                       const std::string &flags) {
  std::memset(record, ' ', GSI_MESH_RECORD_CHARS);
  bool ok = true;
  // The offset must grow by the width of field f before f moves on. put() stands before ok, so the
  // later fields are still written after one fails.
  for (int f = 0, at = 0; f < GSI_MESH_HEADER_FIELDS; at += gsi_mesh_header_widths[f], ++f)
    ok = put(record, at, gsi_mesh_header_widths[f], fields[f]) && ok;
  ok = put(record, GSI_MESH_COUNT_AT, GSI_MESH_COUNT_WIDTH, count) && ok;
  std::memcpy(record + GSI_MESH_FLAGS_AT, flags.data(),
              std::min(flags.size(), static_cast<std::size_t>(GSI_MESH_SIZE)));
  record[GSI_MESH_RECORD_CHARS] = '\r';
  record[GSI_MESH_RECORD_CHARS + 1] = '\n';
  return ok;
}

bool mem_data_record(char *record, int code, int number, const int32_t *values) {
  bool ok = put(record, 0, GSI_MESH_CODE_WIDTH, code) &&
            put(record, GSI_MESH_NUMBER_AT, GSI_MESH_NUMBER_WIDTH, number);
  // Stops at the first value that is refused; the record is then incomplete and must not be used.
  for (int i = 0; i < GSI_MESH_SIZE && ok; ++i) {
    const int32_t v = values[i];
    ok = v >= GSI_MESH_NO_DATA && v <= GSI_MESH_VALUE_MAX &&
         put(record, GSI_MESH_VALUES_AT + GSI_MESH_VALUE_WIDTH * i, GSI_MESH_VALUE_WIDTH, v);
  }
  record[GSI_MESH_RECORD_CHARS] = '\r';
  record[GSI_MESH_RECORD_CHARS + 1] = '\n';
  return ok;
}

namespace {

/* The header of a file made here: the code, then zeros; every record present. */
bool made_header(char *record, int code) {
  // The elements after the code are zero by aggregate initialisation.
  int fields[GSI_MESH_HEADER_FIELDS] = {code};
  return mem_header_record(record, fields, GSI_MESH_SIZE, std::string(GSI_MESH_SIZE, '1'));
}

}  // namespace

std::string mem_file_text(int code, const std::function<int32_t(int a, int i)> &value) {
  std::string text(GSI_MESH_FILE_SIZE, ' ');
  if (!made_header(&text[0], code)) return std::string();
  int32_t row[GSI_MESH_SIZE];
  for (int a = 0; a < GSI_MESH_SIZE; ++a) {
    for (int i = 0; i < GSI_MESH_SIZE; ++i) row[i] = value(a, i);
    // The header takes slot 0, so row a goes to slot a + 1, which is also its record number.
    if (!mem_data_record(&text[static_cast<std::size_t>(a + 1) * GSI_MESH_RECORD_SIZE], code, a + 1,
                         row))
      return std::string();
  }
  return text;
}

bool write_mem_file(const std::string &path, const MeshIndex &mesh, const MemGrid &grid,
                    std::string *error) {
  char record[GSI_MESH_RECORD_SIZE];
  const int code = mem_code(mesh);

  /* --- Header: twelve fields, the record count, one flag per record --- */
  if (!made_header(record, code)) {
    *error = path + ": mesh code out of range";
    return false;
  }

  // Opened only once the header has been formatted, so a bad mesh code touches nothing on disk.
  SaveFile file;
  if (!file.open(path, error)) return false;
  file.write(record, sizeof record);

  /* --- Data records, north to south --- */
  for (int a = 0; a < GSI_MESH_SIZE; ++a) {
    if (!mem_data_record(record, code, a + 1, grid.tenths[a])) {
      *error = path + ": value out of range in record " + std::to_string(a + 1);
      return false;  // the temporary file is removed; nothing replaces the target
    }
    file.write(record, sizeof record);
  }
  return file.commit(error);
}

}  // namespace sample
