/*
 * Shows at most one box for the code a run ends with, stays silent when the host gave no message
 * service, and provides the bounded copy for text fields.
 */
#include <string.h>

#include "orogena/core/import_context.h"

void show_error(ImportContext *ctx, const char *line1, const char *line2) {
  if (ctx->message_funcs != NULL && ctx->message_funcs->error != NULL)
    ctx->message_funcs->error(line1, line2);
}

void show_info(ImportContext *ctx, const char *line1, const char *line2) {
  if (ctx->message_funcs != NULL && ctx->message_funcs->info != NULL)
    ctx->message_funcs->info(line1, line2);
}

int copy_text(char *dst, size_t size, const char *src) {
  if (size == 0) return 1;
  /* A result equal to size means no terminator within the field: with size 4, "abc" gives 3 and
     fits, while "abcd" gives 4 and is cut to "abc". */
  size_t n = strnlen(src, size);
  if (n < size) {
    memcpy(dst, src, n + 1);
    return 0;
  }
  memcpy(dst, src, size - 1);
  dst[size - 1] = '\0';
  return 1;
}

void report_result(ImportContext *ctx, int code) {
  /* Indexed by RESULT_* code, so the order must follow that enum; null entries show nothing. */
  static const char *const errors[] = {
      NULL,
      NULL,
      NULL,
      "Can't Open Global Function.",
      "Can't Open Local Function.",
      "Memory Allocate Error.",
      "Can't Open...",
      "Can't Read...",
      "Can't Write...",
      "Can't Find...",
  };
  if (code == RESULT_CANCELLED) {
    show_info(ctx, "Cancel OK!!", NULL);
  } else if (code >= 0 && code < RESULT_CANCELLED && errors[code] != NULL) {
    show_error(ctx, errors[code], NULL);
  }
}
