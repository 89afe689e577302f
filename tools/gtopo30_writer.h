/*
 * gtopo30_writer.h - writes GTOPO30-format tiles from a relief.
 *
 * A tile is a headerless grid of big-endian signed 16-bit elevations in metres, 120 samples a
 * degree, rows from the north edge, each row from the west edge; the ocean is -9999. The globe
 * has 33 tiles: three bands of nine 40 x 50 degree tiles (north edges 90 N, 40 N, 10 S) and
 * six 60 x 30 degree tiles along 60 S. Each sample is the relief at the centre of its
 * 30-arc-second cell, interpolated bilinearly; a cell is ocean when that value is below half a
 * metre. Beside each tile goes an ESRI .HDR, so that GDAL and GIS programs can open it too.
 */
#ifndef TOOLS_GTOPO30_WRITER_H
#define TOOLS_GTOPO30_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/relief.h"

namespace sample {

constexpr int16_t kGtopo30Sea = -9999;
constexpr int kGtopo30PerDegree = 120;

struct TileSpec {
  int west = 0;   /* degrees east, -180..120 */
  int north = 0;  /* degrees north: 90, 40, -10 or -60 */
  int width = 0;  /* degrees of longitude */
  int height = 0; /* degrees of latitude */
  int columns() const { return width * kGtopo30PerDegree; }
  int rows() const { return height * kGtopo30PerDegree; }
};

/* All 33 tiles, band by band from the north, each band from the west. */
std::vector<TileSpec> gtopo30_tiles();

/* "W020N90.DEM"; the tile whose west edge is 0 is a W tile ("W000S60.DEM"). */
std::string gtopo30_tile_name(const TileSpec &tile);

/* The tile named, in any letter case, with or without ".DEM"; false if there is none. */
bool find_gtopo30_tile(const std::string &name, TileSpec *tile);

/* The elevation stored for a relief value: whole metres, or the ocean mark. */
int16_t gtopo30_value(double relief_metres);

struct TileStats {
  long long land = 0; /* samples that are not ocean */
  int highest = kGtopo30Sea;
};

/* Writes folder/NAME.DEM and folder/NAME.HDR whole or not at all. */
bool write_gtopo30_tile(const std::string &folder, const TileSpec &tile, const Relief &relief,
                        TileStats *stats, std::string *error);

}  // namespace sample

#endif
