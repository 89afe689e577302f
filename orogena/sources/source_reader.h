/*
 * source_reader.h - the small contract a reader of elevation data is written against.
 *
 * A reader gets an area (edges in degrees and co-latitudes, as the import context holds them),
 * a data set (a folder or a file) and the grids to fill; it adds each sample it finds to the
 * cell its position falls in (grid_index.h's rule), and returns a RESULT_* code. It never turns
 * sums into means (finish_grids does) and talks to the host only through the hooks, from the
 * thread that called it. Grids are [column][row], column 0 west, row 0 south.
 *
 * How to use: fill a SourceRequest, call the reader, then finish_grids(). A test can call a
 * reader alone with plain arrays and null hooks.
 */
#ifndef OROGENA_SOURCES_SOURCE_READER_H
#define OROGENA_SOURCES_SOURCE_READER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SourceArea {
  double west_lon, east_lon;       /* degrees; east_lon > west_lon, may pass 180 */
  double north_colat, south_colat; /* 90 - latitude; north_colat < south_colat */
} SourceArea;

/* One table of sums and counts; cols or rows 0 (or sum null) means "not wanted". */
typedef struct SourceGrid {
  double **sum;
  int32_t **count;
  int32_t cols, rows;
} SourceGrid;

/* What the reader may ask of its caller. Every hook may be null. */
typedef struct SourceHooks {
  void *user;
  void (*begin)(void *user, unsigned int total); /* progress: `total` steps follow */
  void (*step)(void *user);
  void (*end)(void *user);
  int (*poll_abort)(void *user); /* RESULT_OK to go on, RESULT_CANCELLED to stop */
  void (*warn)(void *user, const char *line1, const char *line2); /* a file skipped, etc. */
  void (*fail)(void *user, const char *line1, const char *line2); /* why the run stops */
} SourceHooks;

typedef struct SourceRequest {
  SourceArea area;
  const char *data_set; /* a folder (read at any depth) or one file; a trailing '/' is allowed */
  SourceGrid grid;
  SourceGrid texture;
  const SourceHooks *hooks;
  int32_t threads; /* workers for decoding; 0 picks the machine's processors */
} SourceRequest;

/* What a reader tells besides its code. */
typedef struct SourceResult {
  int32_t rasters;      /* data files found that hold elevations */
  int32_t rasters_read; /* of those, the ones that touched the area */
  double extent[4];     /* west, south, east, north of all of them, degrees; valid when
                         * rasters > 0 */
} SourceResult;

/* The signature every reader of this contract has. */
typedef int (*SourceReadFunc)(const SourceRequest *request, SourceResult *result);

#ifdef __cplusplus
}
#endif

#endif
