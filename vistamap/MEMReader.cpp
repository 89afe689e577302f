// One GSI mesh file read into its block of the mesh grid.
#include <string.h>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/streams.h"
#include "vistamap/MEMUnit.h"
#include "vistamap/ShownText.h"

/* ---- Mesh files -------------------------------------------------------------------------- */

namespace {

// A data line is read up to its last value; what follows is not looked at.
constexpr size_t kFieldStart = GSI_MESH_VALUES_AT;
constexpr size_t kFieldWidth = GSI_MESH_VALUE_WIDTH;
constexpr size_t kLineNeeded = kFieldStart + MeshFileSide * kFieldWidth;

[[noreturn]] void bad_field(const std::string &path, int line, const char *field) {
  throw forms::EConvertError("'" + ShownText(std::string(field, kFieldWidth)) +
                             "' is not a valid integer value (" + path + ", line " +
                             std::to_string(line) + ")");
}

// As the text-to-integer conversion reads a field: blanks first, a sign, then digits to the
// field's end; anything else, five blanks included, is not a number.
inline int32_t parse_field(const char *field, const std::string &path, int line) {
  size_t i = 0;
  while (i < kFieldWidth && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < kFieldWidth && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  if (i == kFieldWidth) bad_field(path, line, field);
  int32_t value = 0;
  for (; i < kFieldWidth; ++i) {
    unsigned digit = static_cast<unsigned char>(field[i]) - '0';
    if (digit > 9) bad_field(path, line, field);
    value = value * 10 + static_cast<int32_t>(digit);
  }
  return negative ? -value : value;
}

}  // namespace

void CheckMEMSize(int64_t size, const std::string &path) {
  if (size > static_cast<int64_t>(MEMFileMax))
    throw forms::EReadError(path + " is not a mesh file: it holds " + std::to_string(size) +
                            " bytes, and a mesh file at most " + std::to_string(MEMFileMax));
}

void ReadMEMFile(const std::string &path, int32_t *grid, int a, int b) {
  forms::TFileStream file(path, forms::fmOpenRead);
  // Refused before it is read: a huge file would be taken whole into memory.
  CheckMEMSize(file.Size(), path);
  std::string text(MEMFileMax + 1, '\0');
  text.resize(file.Read(&text[0], text.size()));
  CheckMEMSize(static_cast<int64_t>(text.size()), path);  // it grew since
  ReadMEMText(text.data(), text.size(), path, grid, a, b);
}

void ReadMEMText(const char *data, size_t size, const std::string &path, int32_t *grid, int a,
                 int b) {
  const char *cursor = data;
  const char *end = data + size;

  // The header line is skipped unread.
  const char *newline =
      static_cast<const char *>(memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
  cursor = newline != nullptr ? newline + 1 : end;

  for (int i = 0; i < MeshFileSide; ++i) {
    const char *line = cursor;
    newline = static_cast<const char *>(memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
    const char *line_end = newline != nullptr ? newline : end;
    cursor = newline != nullptr ? newline + 1 : end;
    if (line_end > line && line_end[-1] == '\r') --line_end;
    if (static_cast<size_t>(line_end - line) < kLineNeeded)
      throw forms::EConvertError("Line " + std::to_string(i + 2) + " of " + path +
                                 " holds fewer than " + std::to_string(MeshFileSide) + " values");

    int32_t *row =
        grid +
        static_cast<size_t>((GSI_MESH_SUBDIVISIONS - 1 - a) * MeshFileSide + i) * MeshGridSide +
        b * MeshFileSide;
    const char *field = line + kFieldStart;
    for (int j = 0; j < MeshFileSide; ++j, field += kFieldWidth) {
      row[j] = parse_field(field, path, i + 2);
      forms::Application->ProcessMessages();
    }
  }
}
