#include "orogena/core/angle_record.h"

#include <math.h>

void set_degrees(AngleRecord *angle, double value) {
  // Not a number has no hemisphere and no whole degrees: it reads as 0 rather than reaching
  // the integer conversions below, where it would be undefined.
  if (isnan(value)) value = 0.0;
  if (value > 360.0) {
    value = 360.0;
  } else if (value < -360.0) {
    value = -360.0;
  }
  angle->degrees = value;
  angle->negative = value < 0.0 ? 1 : 0;
  double a = fabs(value);
  angle->deg = (int32_t)a;
  angle->min = (int32_t)(a * 60.0) % 60;
  angle->sec = (int32_t)(a * 3600.0) % 60;
}

static int32_t clamp_sexagesimal(int32_t v) {
  return v < 0 ? 0 : (v > 59 ? 59 : v);
}

void set_dms(AngleRecord *angle, int32_t negative, int32_t deg, int32_t min, int32_t sec) {
  min = clamp_sexagesimal(min);
  sec = clamp_sexagesimal(sec);
  // The sum runs seconds, minutes, degrees: the order fixes the last bit of the result.
  double m =
      fabs((double)sec * 0.0002777777777777778 + (double)min * 0.016666666666666666 + (double)deg);
  if (negative != 0) m = -m;
  set_degrees(angle, m);
}

void limit_magnitude(AngleRecord *angle, double limit) {
  if (fabs(angle->degrees) > limit) set_degrees(angle, angle->negative == 1 ? -limit : limit);
}

void wrap_longitude(AngleRecord *angle) {
  double d = angle->degrees;
  while (d < -180.0) d += 360.0;
  while (d >= 180.0) d -= 360.0;
  set_degrees(angle, d);
}
