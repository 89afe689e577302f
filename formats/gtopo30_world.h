/*
 * gtopo30_world.h - the GTOPO30 data set: 33 tiles covering the globe, their names, their
 * samples.
 *
 * A tile file has no header: rows of big-endian signed 16-bit elevations in metres, from the
 * north edge to the south edge, each row from the west edge to the east edge,
 * GTOPO30_SAMPLES_PER_DEGREE samples a degree; the ocean is GTOPO30_SEA. Three bands of nine
 * 40 x 50 degree tiles (north edges 90 N, 40 N, 10 S; 4800 x 6000 samples) and six 60 x 30
 * degree tiles along 60 S (7200 x 3600).
 *
 * Orogena reads the tiles, Vistamap samples them into its preview, the sample-data maker
 * writes them: all three walk gtopo30_tiles and name files with gtopo30_tile_name.
 */
#ifndef FORMATS_GTOPO30_WORLD_H
#define FORMATS_GTOPO30_WORLD_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GTOPO30_TILE_COUNT 33
#define GTOPO30_SAMPLES_PER_DEGREE 120
#define GTOPO30_MAX_ROW 7200   /* samples in the widest row */
#define GTOPO30_SEA (-9999)    /* metres: the ocean mark */
#define GTOPO30_SAMPLE_BYTES 2 /* one sample: signed 16 bits, high byte first */

/* One tile: west edge (degrees east), north edge (degrees north), width and height in
 * degrees; all whole. */
typedef struct Gtopo30Tile {
  int west;
  int north;
  int width;
  int height;
} Gtopo30Tile;

/* The 33 tiles, band by band from the north, each band from the west. */
extern const Gtopo30Tile gtopo30_tiles[GTOPO30_TILE_COUNT];

/* Writes the file name of the tile with these west and north edges ("E140N40.DEM"; the tile
 * whose west edge is 0 is a W tile, "W000S60.DEM"): 0, or 1 when it does not fit. */
int gtopo30_tile_name(char *dst, size_t size, int west, int north);

#ifdef __cplusplus
}
#endif

#endif
