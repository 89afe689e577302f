// Placeholder until the mesh builder lands.
#include "orogena/core/import_context.h"

int build_mesh(ImportContext *ctx) {
  (void)ctx;
  return RESULT_OK;
}
