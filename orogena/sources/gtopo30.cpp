// Placeholder until the tile reader lands.
#include "orogena/core/import_context.h"

int read_gtopo30(ImportContext *ctx) { return finish_grids(ctx); }
