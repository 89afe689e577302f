#include <errno.h>
#include <stdio.h>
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

void show_warning(ImportContext *ctx, const char *line1, const char *line2) {
  if (ctx->message_funcs == NULL) return;
  if (ctx->message_funcs->warning != NULL) {
    ctx->message_funcs->warning(line1, line2);
  } else if (ctx->message_funcs->info != NULL) {
    ctx->message_funcs->info(line1, line2);
  }
}

void show_file_message(ImportContext *ctx, int kind, const char *line1, const char *path,
                       const char *detail) {
  // Room for the longest path a reader holds and a reason; snprintf bounds the rest.
  char line2[TEXT_FIELD_SIZE + 256];
  snprintf(line2, sizeof line2, "%s: %s", path, detail);
  if (kind == MESSAGE_KIND_ERROR) {
    show_error(ctx, line1, line2);
  } else if (kind == MESSAGE_KIND_WARNING) {
    show_warning(ctx, line1, line2);
  } else {
    show_info(ctx, line1, line2);
  }
}

const char *open_failure_text(int error) {
  // The regular-file open says ENXIO for a pipe, device or socket, EISDIR for a folder.
  if (error == ENXIO || error == EISDIR) return "not a regular file (a pipe, device or folder)";
  return strerror(error);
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
