/*
 * gtopo30_writer.h - writes GTOPO30-format tiles (formats/gtopo30_world.h) from a relief.
 *
 * Each sample is the relief at the centre of its 30-arc-second cell, interpolated bilinearly; a
 * cell is ocean when that value is below half a metre. Beside each tile goes an ESRI .HDR, so that
 * GDAL and GIS programs can open it too.
 */
#ifndef TOOLS_GTOPO30_WRITER_H
#define TOOLS_GTOPO30_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "formats/gtopo30_world.h"
#include "tools/relief.h"

namespace sample {

/* A tile of gtopo30_tiles, with its size in samples. */
struct TileSpec {
  int west = 0;   /* degrees east, -180..120 */
  int north = 0;  /* degrees north: 90, 40, -10 or -60 */
  int width = 0;  /* degrees of longitude */
  int height = 0; /* degrees of latitude */
  int columns() const { return width * GTOPO30_SAMPLES_PER_DEGREE; }
  int rows() const { return height * GTOPO30_SAMPLES_PER_DEGREE; }
};

/* The 33 tiles of ::gtopo30_tiles, in its order, with their sizes. */
std::vector<TileSpec> tile_specs();

/* "W020N90.DEM"; the tile whose west edge is 0 is a W tile ("W000S60.DEM"). */
std::string gtopo30_tile_name(const TileSpec &tile);

/* The tile named, in any letter case, with or without ".DEM"; false if there is none. */
bool find_gtopo30_tile(const std::string &name, TileSpec *tile);

/* The elevation stored for a relief value: whole metres, or the ocean mark. */
int16_t gtopo30_value(double relief_metres);

struct TileStats {
  long long land = 0; /* samples that are not ocean */
  int highest = GTOPO30_SEA;
};

/* Puts a sample as a tile stores it, in GTOPO30_SAMPLE_BYTES bytes high byte first: for this
 * writer and for tests that make tiles of their own. */
inline void put_gtopo30_sample(unsigned char *at, int16_t value) {
  const uint16_t bits = static_cast<uint16_t>(value);
  at[0] = static_cast<unsigned char>(bits >> 8);
  at[1] = static_cast<unsigned char>(bits & 0xFF);
}

/* Writes folder/NAME.DEM and folder/NAME.HDR whole or not at all. */
bool write_gtopo30_tile(const std::string &folder, const TileSpec &tile, const Relief &relief,
                        TileStats *stats, std::string *error);

}  // namespace sample

#endif
