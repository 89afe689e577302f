// Placeholder until the mesh-file reader lands.
#include "orogena/core/import_context.h"

int read_gsi_mem(ImportContext *ctx) { return finish_grids(ctx); }
