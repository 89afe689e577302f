// Placeholder until the texture writer lands.
#include "orogena/core/import_context.h"

int write_texture(ImportContext *ctx) {
  (void)ctx;
  return RESULT_OK;
}
