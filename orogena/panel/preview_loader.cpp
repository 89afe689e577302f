// Placeholder until the preview loader lands: no preview memory, nothing loaded.
#include "orogena/core/import_context.h"

int load_preview_images(ImportContext *ctx) {
  (void)ctx;
  return RESULT_OK;
}

void free_preview_images(ImportContext *ctx) { (void)ctx; }
