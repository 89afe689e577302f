/*
 * Turns a relief into GTOPO30 tiles. The tile table is the one source of positions and names: a
 * tile is found by generating each table entry's name and comparing it with the one wanted.
 * Writing a tile works out the column weights once, then for each row takes one latitude weight,
 * samples the relief, rounds the result to a stored value and appends the row to the .DEM. The
 * .HDR follows only after the .DEM has been committed.
 */
#include "tools/gtopo30_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "tools/save_file.h"

namespace sample {

std::vector<TileSpec> tile_specs() {
  std::vector<TileSpec> tiles;
  for (const Gtopo30Tile &t : ::gtopo30_tiles)
    tiles.push_back({t.west, t.north, t.width, t.height});
  return tiles;
}

std::string gtopo30_tile_name(const TileSpec &tile) {
  char name[32];
  if (::gtopo30_tile_name(name, sizeof name, tile.west, tile.north) != 0) return std::string();
  return name;
}

// The name is brought to the generated form first, so "w020n90" becomes "W020N90.DEM" before the
// comparison. *tile is left untouched when nothing matches.
bool find_gtopo30_tile(const std::string &name, TileSpec *tile) {
  std::string wanted;
  for (char ch : name) wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (wanted.size() < 4 || wanted.compare(wanted.size() - 4, 4, ".DEM") != 0) wanted += ".DEM";
  for (const TileSpec &t : tile_specs()) {
    if (gtopo30_tile_name(t) == wanted) {
      *tile = t;
      return true;
    }
  }
  return false;
}

int16_t gtopo30_value(double metres) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes ocean. Since
  // 0.5 rounds up to 1, a land sample is never stored as 0.
  if (!(metres >= 0.5)) return GTOPO30_SEA;
  // Tested before rounding, because a larger value would not fit the 16-bit result.
  if (metres >= 32767.0) return 32767;
  return static_cast<int16_t>(std::lround(metres));
}

namespace {

/* The ESRI header that GTOPO30 tiles came with: what lets GDAL read the tile. */
bool write_header(const std::string &path, const TileSpec &tile, std::string *error) {
  const double step = 1.0 / GTOPO30_SAMPLES_PER_DEGREE;
  char text[512];
  // ULXMAP and ULYMAP give the centre of the north-west sample, not the tile's corner, hence the
  // half step: a west edge of -20 with 120 samples per degree gives -19.995833.
  int n = std::snprintf(text, sizeof text,
                        "BYTEORDER      M\n"
                        "LAYOUT         BIL\n"
                        "NROWS          %d\n"
                        "NCOLS          %d\n"
                        "NBANDS         1\n"
                        "NBITS          16\n"
                        "PIXELTYPE      SIGNEDINT\n"
                        "BANDROWBYTES   %d\n"
                        "TOTALROWBYTES  %d\n"
                        "BANDGAPBYTES   0\n"
                        "NODATA         %d\n"
                        "ULXMAP         %.15f\n"
                        "ULYMAP         %.15f\n"
                        "XDIM           %.15f\n"
                        "YDIM           %.15f\n",
                        tile.rows(), tile.columns(), tile.columns() * GTOPO30_SAMPLE_BYTES,
                        tile.columns() * GTOPO30_SAMPLE_BYTES, GTOPO30_SEA, tile.west + step / 2,
                        tile.north - step / 2, step, step);
  // snprintf returns the length the whole text needs, so a result equal to the buffer size already
  // means a cut-off header.
  if (n < 0 || n >= static_cast<int>(sizeof text)) {
    *error = path + ": header text too long";
    return false;
  }
  SaveFile file;
  if (!file.open(path, error)) return false;
  file.write(text, static_cast<std::size_t>(n));
  return file.commit(error);
}

}  // namespace

bool write_gtopo30_tile(const std::string &folder, const TileSpec &tile, const Relief &relief,
                        TileStats *stats, std::string *error) {
  const std::string name = gtopo30_tile_name(tile);
  const std::string base = folder + "/" + name.substr(0, name.size() - 4);
  const double step = 1.0 / GTOPO30_SAMPLES_PER_DEGREE;

  /* --- Where each column falls in the relief, computed once for the whole tile --- */
  std::vector<Weight> columns(static_cast<std::size_t>(tile.columns()));
  for (int c = 0; c < tile.columns(); ++c)
    columns[static_cast<std::size_t>(c)] = lon_weight(relief, tile.west + (c + 0.5) * step);

  /* --- Row by row, north to south, high byte first --- */
  SaveFile file;
  if (!file.open(base + ".DEM", error)) return false;
  std::vector<unsigned char> row(static_cast<std::size_t>(tile.columns()) * GTOPO30_SAMPLE_BYTES);
  // The highest value starts at the ocean mark, which any land exceeds, so a tile without land
  // keeps that mark.
  TileStats local;
  for (int r = 0; r < tile.rows(); ++r) {
    const Weight lat = lat_weight(relief, tile.north - (r + 0.5) * step);
    for (int c = 0; c < tile.columns(); ++c) {
      int16_t v = gtopo30_value(sample_bilinear(relief, columns[static_cast<std::size_t>(c)], lat));
      if (v != GTOPO30_SEA) {
        ++local.land;
        if (v > local.highest) local.highest = v;
      }
      put_gtopo30_sample(&row[GTOPO30_SAMPLE_BYTES * static_cast<std::size_t>(c)], v);
    }
    if (!file.write(row.data(), row.size())) break;
  }
  if (!file.commit(error)) return false;
  if (!write_header(base + ".HDR", tile, error)) return false;
  // The caller may pass null for the statistics; they are handed over only when both files have
  // been written.
  if (stats) *stats = local;
  return true;
}

}  // namespace sample
