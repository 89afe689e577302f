/*
 * mix.h - a 32-bit integer hash, for made-up data that looks varied but is the same on every
 * run: the tests' and benchmarks' tiles and mesh files draw their values from it.
 */
#ifndef TOOLS_MIX_H
#define TOOLS_MIX_H

#include <cstdint>

namespace sample {

/* Every bit of x stirred into every bit of the result. */
inline uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace sample

#endif
