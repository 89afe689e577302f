/*
 * truncation.h - a double cut toward zero into 32 bits, in the two ways callers need.
 *
 * Both agree inside the 32-bit range; they differ beyond it and for NaN:
 *   trunc_i32       INT32_MIN, as the processor's own conversion gives. The tile and mesh
 *                   walks use it so that an absurd area picks the same tiles and meshes the
 *                   original did.
 *   trunc_i32_held  held at the range's ends, NaN 0. Sample counts use it, so that a huge
 *                   width gives the largest count and never a negative one.
 */
#ifndef OROGENA_CORE_TRUNCATION_H
#define OROGENA_CORE_TRUNCATION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

static inline int32_t trunc_i32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return (int32_t)value;
}

static inline int32_t trunc_i32_held(double value) {
  if (!(value > (double)INT32_MIN)) return value != value ? 0 : INT32_MIN;
  if (value >= (double)INT32_MAX) return INT32_MAX;
  return (int32_t)value;
}

#ifdef __cplusplus
}
#endif

#endif
