// The GTOPO30 preview: the 33 tiles found anywhere below the data folder, each sampled into
// its block of the image.
#include <array>

#include "formats/gtopo30_world.h"
#include "formats/preview_file.h"
#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

using namespace forms;

namespace {

// The name of a tile's file, as the data set spells it.
std::string tile_name(const Gtopo30Tile &t) {
  char name[16];
  if (gtopo30_tile_name(name, sizeof name, t.west, t.north) != 0) return std::string();
  return name;
}

// The class of every 16-bit sample, worked out once.
const std::array<uint8_t, 65536> &class_table() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (int v = -32768; v <= 32767; ++v) t[static_cast<uint16_t>(v)] = preview_class_gtopo30(v);
    return t;
  }();
  return table;
}

}  // namespace

void TForm1::MakeGTOPO30Preview(TMemoryStream *image) {
  PreviewMade = false;
  frmProgress->Show();
  frmProgress->ProgressBar1->SetPosition(0);
  ReadGTOPO30Tiles(image);
  frmProgress->Hide();
}

void TForm1::ReadGTOPO30Tiles(TMemoryStream *image) {
  const std::array<uint8_t, 65536> &classes = class_table();
  uint8_t *pixels = image->Memory();
  uint8_t sample_bytes[GTOPO30_SAMPLE_BYTES];
  int count = 0;
  int found = 0;
  int64_t samples_read = 0;  // a preview of tiles that gave no sample would be all 0

  for (const Gtopo30Tile &tile : gtopo30_tiles) {
    ++count;
    frmProgress->ProgressBar1->SetPosition(count * 100 / GTOPO30_TILE_COUNT);

    const std::string path =
        FindFileRecursive(tile_name(tile), StripTrailingBackslash(edtDEM->Text()), &AbortRequested);
    if (AbortRequested) return;
    if (path.empty()) continue;
    ++found;
    TFileStream file(path, fmOpenRead);

    /* --- The tile's grid and its block of the image --- */
    // Tiles go into whole blocks of Vistamap's own (455 x 569 pixels a 40 x 50 degree tile,
    // 682 x 341 a polar one, the polar band from row 2728), not by the image's geo-reference:
    // the east end of each band stays 0 and the polar band overlaps the band above by three
    // rows. Kept so that a preview is the same byte for byte whichever version made it.
    const bool antarctic = tile.north == -60;
    const int64_t sample_cols = int64_t{tile.width} * GTOPO30_SAMPLES_PER_DEGREE;
    const int64_t sample_rows = int64_t{tile.height} * GTOPO30_SAMPLES_PER_DEGREE;
    const int block_cols = antarctic ? 682 : 455;
    const int block_rows = antarctic ? 341 : 569;
    const int first_row =
        antarctic ? 2728 : PREVIEW_GTOPO30_NORTH_ROW + (90 - tile.north) * block_rows / 50;
    const int first_col = antarctic ? (tile.west + 180) / 60 * 682 : (tile.west + 180) / 40 * 455;

    for (int r = 0; r < block_rows; ++r) {
      const int64_t source_row = r * sample_rows / block_rows;
      uint8_t *out = pixels + static_cast<size_t>(first_row + r) * PREVIEW_SIDE + first_col;
      for (int c = 0; c < block_cols; ++c) {
        if (AbortRequested) return;
        const int64_t source_col = c * sample_cols / block_cols;
        file.Seek((source_row * sample_cols + source_col) * GTOPO30_SAMPLE_BYTES, soFromBeginning);
        // Past the end of a short tile the pixel stays empty: no other sample stands in.
        if (file.Read(sample_bytes, sizeof sample_bytes) == sizeof sample_bytes) {
          ++samples_read;
          const uint16_t sample = static_cast<uint16_t>(sample_bytes[0] << 8 | sample_bytes[1]);
          out[c] = static_cast<int16_t>(sample) == GTOPO30_SEA ? 0 : classes[sample];
        }
        Application->ProcessMessages();
      }
    }
  }
  frmProgress->ProgressBar1->SetPosition(100);
  // An all-zero image would only take the place of a good one.
  if (found == 0) {
    NothingMade = ResourceWith(IDS_NO_TILE, StripTrailingBackslash(edtDEM->Text()));
    return;
  }
  if (samples_read == 0) {
    NothingMade = ResourceWith(IDS_NO_TILE_DATA, StripTrailingBackslash(edtDEM->Text()));
    return;
  }
  PreviewMade = true;
}
