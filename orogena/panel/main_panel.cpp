// Placeholder until the area panel lands: the run goes on with the context's settings.
#include "orogena/core/import_context.h"

int open_area_panel(ImportContext *ctx) {
  (void)ctx;
  return RESULT_OK;
}
