// Straightforward readers that follow the written arithmetic sample by sample, row by row:
// what the fast readers must match bit for bit.
#ifndef TESTS_SOURCES_REFERENCE_H
#define TESTS_SOURCES_REFERENCE_H

#include <string>

#include "orogena/core/import_context.h"

// Adds the tile at `path` to ctx's grids: reads every row in turn, computes the three
// longitudes of every sample of every landing row. Returns 1 when the file ended early.
int reference_read_tile(const std::string &path, int west, int width, int north_colat, int height,
                        ImportContext *ctx);

// Adds the decoded mem_elev of mesh (x, y), one sample at a time.
void reference_accumulate_mem(ImportContext *ctx, int x, int y);

#endif
