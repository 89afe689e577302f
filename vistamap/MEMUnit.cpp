/*
 * Checks disc labels, parses mesh files into a grid and paints that grid into the preview image.
 * ReadMEMFile loads a file and passes its text to ReadMEMText, which fills one block of the
 * caller's grid and leaves the other blocks alone. Once the blocks are in, DrawMesh samples the
 * whole grid into the rectangle that MeshRect works out from the mesh code. Cells that no file
 * filled must already hold GSINoData, so the caller has to fill the grid with it before the first
 * read.
 */
#include "vistamap/MEMUnit.h"

#include <string.h>

#include <algorithm>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/streams.h"
#include "platform/drive_info.h"
#include "platform/paths.h"
#include "preview/preview_file.h"
#include "vistamap/FileUtil.h"

// The ranges overlap: 58 to 63 combined with 39 to 42, for example, falls within both of the first
// two rows.
const TDiscRange GSIDiscs[3] = {
    {"50M1", 58, 68, 39, 49},
    {"50M2", 30, 63, 35, 42},
    {"50M3", 36, 57, 24, 38},
};

/* ---- Disc check -------------------------------------------------------------------------- */

std::string GetVolumeLabel(const std::string &root) {
  char label[257];
  // A failed query looks the same as a blank label.
  if (platform_get_volume_label(root.c_str(), label, sizeof label) != 0) return std::string();
  return label;
}

bool IsCDROMWithLabel(const std::string &root, const std::string &label) {
  // The drive type is tested first, so the label is queried only for a CD-ROM drive. The labels
  // must match exactly, letter case included.
  return platform_get_drive_type(root.c_str()) == PLATFORM_DRIVE_CDROM &&
         GetVolumeLabel(root) == label;
}

std::string DiscRoot(const std::string &data_folder) {
  std::string folder = StripTrailingBackslash(data_folder);
  char root[PLATFORM_PATH_MAX];
  // Stripping the root path leaves nothing, so the separator is put back for the query.
  if (platform_mount_root(folder.empty() ? PLATFORM_SEP_STR : folder.c_str(), root, sizeof root) !=
      0)
    return std::string();
  return root;
}

/* ---- Mesh files -------------------------------------------------------------------------- */

namespace {

constexpr size_t kFieldStart = 9;  // the first value is in characters 10 to 14
constexpr size_t kFieldWidth = 5;
// With 200 values a line needs 9 + 200 x 5 = 1009 characters. ReadMEMText checks this once per
// line, which is why parse_field can read its five characters without a bounds test.
constexpr size_t kLineNeeded = kFieldStart + MeshFileSide * kFieldWidth;

[[noreturn]] void bad_field(const std::string &path, int line, const char *field) {
  throw forms::EConvertError("'" + std::string(field, kFieldWidth) +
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
  // Reached with nothing left when the field is all blanks or ends in its sign.
  if (i == kFieldWidth) bad_field(path, line, field);
  int32_t value = 0;
  for (; i < kFieldWidth; ++i) {
    // A character below '0' wraps to a huge unsigned number, so the one test rejects both sides of
    // the digit range. A blank after a digit fails here as well.
    unsigned digit = static_cast<unsigned char>(field[i]) - '0';
    if (digit > 9) bad_field(path, line, field);
    // Five digits give at most 99999, so the value cannot overflow.
    value = value * 10 + static_cast<int32_t>(digit);
  }
  return negative ? -value : value;
}

}  // namespace

void ReadMEMFile(const std::string &path, int32_t *grid, int a, int b) {
  forms::TFileStream file(path, forms::fmOpenRead);
  std::string text(static_cast<size_t>(file.Size()), '\0');
  // Cut to the bytes actually read, so the parser does not take the zero filling for text.
  text.resize(file.Read(&text[0], text.size()));
  ReadMEMText(text.data(), text.size(), path, grid, a, b);
}

// Needs a grid of MeshGridSide squared cells and a and b from 0 to 7. The text need not end in a
// zero, as the scan is bounded by size. When a line is bad, the rows before it have already been
// stored.
void ReadMEMText(const char *data, size_t size, const std::string &path, int32_t *grid, int a,
                 int b) {
  const char *cursor = data;
  const char *end = data + size;

  // The header line is skipped unread.
  const char *newline =
      static_cast<const char *>(memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
  // Without a newline the cursor goes to the end, and the first data line is then reported as too
  // short.
  cursor = newline != nullptr ? newline + 1 : end;

  for (int i = 0; i < MeshFileSide; ++i) {
    const char *line = cursor;
    newline = static_cast<const char *>(memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
    const char *line_end = newline != nullptr ? newline : end;
    cursor = newline != nullptr ? newline + 1 : end;
    if (line_end > line && line_end[-1] == '\r') --line_end;
    if (static_cast<size_t>(line_end - line) < kLineNeeded)
      throw forms::EConvertError("Line " + std::to_string(i + 2) + " of " + path +
                                 " holds fewer than 200 values");

    // a counts upward while grid rows run downward, hence 7 - a. With a = 4 and b = 5 the block
    // starts at row 3 x 200 = 600 and column 5 x 200 = 1000.
    int32_t *row =
        grid + static_cast<size_t>((7 - a) * MeshFileSide + i) * MeshGridSide + b * MeshFileSide;
    const char *field = line + kFieldStart;
    for (int j = 0; j < MeshFileSide; ++j, field += kFieldWidth) {
      row[j] = parse_field(field, path, i + 2);
      forms::Application->ProcessMessages();
    }
  }
}

/* ---- Drawing ----------------------------------------------------------------------------- */

TMeshRect MeshRect(int p, int u) {
  TMeshRect r;
  r.x0 = RoundHalfAway((u - 24) * 4096.0 / 34.0);
  r.x1 = RoundHalfAway((u - 23) * 4096.0 / 34.0);
  r.y0 = RoundHalfAway((68 - p) * 4096.0 / 33.0);
  r.y1 = RoundHalfAway((69 - p) * 4096.0 / 33.0);
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  // The edges are inclusive, so the 4096 reached by u = 57 or p = 36 becomes 4095. At p = 35, y0
  // is 4096 and y1 is cut to 4095, an empty rectangle that DrawMesh skips.
  if (r.x1 > 4095) r.x1 = 4095;
  if (r.y1 > 4095) r.y1 = 4095;
  return r;
}

void DrawMesh(uint8_t *image, const int32_t *grid, const TMeshRect &rect) {
  if (rect.y1 < rect.y0 || rect.x1 < rect.x0) return;
  // The factors are held as floats; their products with an offset are taken in double, where
  // they are exact: rounded to a float, 60 x fx of a 120-column mesh would become 799.5.
  const float fx = rect.x1 > rect.x0 ? 1599.0f / static_cast<float>(rect.x1 - rect.x0) : 0.0f;
  // A rectangle one pixel high gets factor 0, which avoids a division by zero and reads grid row
  // 0.
  const float fy = rect.y1 > rect.y0 ? 1599.0f / static_cast<float>(rect.y1 - rect.y0) : 0.0f;
  for (int y = rect.y0; y <= rect.y1; ++y) {
    // Takes the nearest grid row, without averaging. With y1 - y0 = 125 the factor is 12.792, so
    // offset 10 reads row 128; min keeps the last offset within the grid.
    int grid_row = std::min(RoundHalfAway(static_cast<double>(y - rect.y0) * fy), MeshGridSide - 1);
    const int32_t *row = grid + static_cast<size_t>(grid_row) * MeshGridSide;
    uint8_t *out = image + static_cast<size_t>(y) * PREVIEW_SIDE;
    for (int x = rect.x0; x <= rect.x1; ++x) {
      int grid_col =
          std::min(RoundHalfAway(static_cast<double>(x - rect.x0) * fx), MeshGridSide - 1);
      int32_t v = row[grid_col];
      // The flag tells a cell without data from a real height.
      out[x] = preview_class_gsi(v != GSINoData, v);
    }
  }
}
