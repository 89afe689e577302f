#include "vistamap/NumberUtil.h"

#include <math.h>

#include "forms/exceptions.h"

int32_t RoundHalfAway(double x) {
  double r = x >= 0 ? trunc(x + 0.5) : trunc(x - 0.5);
  if (!(r >= static_cast<double>(INT32_MIN) && r <= static_cast<double>(INT32_MAX)))
    throw forms::ERangeError("Range check error");
  return static_cast<int32_t>(r);
}
