#include "orogena/core/import_context.h"

void monitor_begin(ImportContext *ctx, unsigned int total) {
  ctx->monitor = ctx->monitor_funcs->create("Read data", "Read data");
  if (ctx->monitor != NULL) ctx->monitor->init(ctx->monitor->data, total);
}

void monitor_step(ImportContext *ctx) {
  // The answer is ignored on purpose: stopping is the abort key's job alone.
  if (ctx->monitor != NULL) (void)ctx->monitor->step(ctx->monitor->data, 1);
}

void monitor_end(ImportContext *ctx) {
  if (ctx->monitor != NULL) ctx->monitor->done(ctx->monitor->data);
}
