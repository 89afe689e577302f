/*
 * grid_index.h - the one rule that turns a scaled position into a grid index.
 *
 * An index is trunc(scaled + 0.5), cut toward zero as a 32-bit conversion cuts. The helpers
 * answer -1 for anything that would not land inside 0..size-1, without ever converting a
 * value that a 32-bit integer cannot hold (an empty or reversed area divides by zero).
 */
#ifndef OROGENA_SOURCES_GRID_INDEX_H
#define OROGENA_SOURCES_GRID_INDEX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* trunc(scaled) when it lies in 0..size-1, else -1. `scaled` already holds the + 0.5.
 * A grid of size 0 takes nothing: values between -1 and 0 cut to 0, which it does not have. */
static inline int32_t index_in(double scaled, int32_t size) {
  if (size <= 0 || !(scaled > -1.0 && scaled < (double)size)) return -1;
  return (int32_t)scaled;
}

#ifdef __cplusplus
}
#endif

#endif
