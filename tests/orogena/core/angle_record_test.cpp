/*
 * Runs each row of a table of angle operations on a prefilled record, then compares sign flag,
 * degrees, minutes, seconds and decimal value. The rows set an angle from its parts or from
 * decimal degrees; some then pass it to limit_magnitude or wrap_longitude, which correct a record
 * already set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "orogena/core/angle_record.h"

namespace {

struct AngleCase {
  const char *what;
  std::function<void(AngleRecord *)> op;
  int negative, deg, min, sec;
  double degrees;
};

TEST(AngleRecord, EdgeCases) {
  const AngleCase cases[] = {
      {"default centre longitude", [](AngleRecord *a) { set_dms(a, 0, 140, 52, 16); }, 0, 140, 52,
       16, 140.8711111111111},
      {"default centre latitude", [](AngleRecord *a) { set_dms(a, 0, 38, 13, 15); }, 0, 38, 13, 15,
       38.22083333333333},
      {"half a degree west", [](AngleRecord *a) { set_degrees(a, -0.5); }, 1, 0, 30, 0, -0.5},
      {"above 360 is held", [](AngleRecord *a) { set_degrees(a, 400.0); }, 0, 360, 0, 0, 360.0},
      {"below -360 is held", [](AngleRecord *a) { set_degrees(a, -400.0); }, 1, 360, 0, 0, -360.0},
      {"minutes and seconds held to 0..59", [](AngleRecord *a) { set_dms(a, 0, 0, 75, -3); }, 0, 0,
       59, 0, 59.0 * 0.016666666666666666},
      {"negative degrees fold", [](AngleRecord *a) { set_dms(a, 0, -10, 30, 0); }, 0, 9, 30, 0,
       9.5},
      {"seconds truncate, never round", [](AngleRecord *a) { set_degrees(a, 0.9999999); }, 0, 0, 59,
       59, 0.9999999},
      {"south limited to 90",
       [](AngleRecord *a) {
         set_dms(a, 1, 95, 0, 0);
         limit_magnitude(a, 90.0);
       },
       1, 90, 0, 0, -90.0},
      {"within the limit unchanged",
       [](AngleRecord *a) {
         set_dms(a, 1, 45, 30, 0);
         limit_magnitude(a, 90.0);
       },
       1, 45, 30, 0, -45.5},
      {"190 E wraps to 170 W",
       [](AngleRecord *a) {
         // 190 - 360 = -170, so the flag flips along with the degrees.
         set_dms(a, 0, 190, 0, 0);
         wrap_longitude(a);
       },
       1, 170, 0, 0, -170.0},
      {"180 E becomes 180 W",
       [](AngleRecord *a) {
         // The half turn counts as west: +180 is not left as a wrapped result.
         set_dms(a, 0, 180, 0, 0);
         wrap_longitude(a);
       },
       1, 180, 0, 0, -180.0},
      {"360 W wraps to 0",
       [](AngleRecord *a) {
         set_degrees(a, -360.0);
         wrap_longitude(a);
       },
       0, 0, 0, 0, 0.0},
      {"not a number reads as 0", [](AngleRecord *a) { set_degrees(a, std::nan("")); }, 0, 0, 0, 0,
       0.0},
  };
  for (const AngleCase &c : cases) {
    SCOPED_TRACE(c.what);
    // No row expects a 7, so a field the operation fails to write shows up.
    AngleRecord a = {7, 7, 7, 7, 7.0};
    c.op(&a);
    EXPECT_EQ(a.negative, c.negative);
    EXPECT_EQ(a.deg, c.deg);
    EXPECT_EQ(a.min, c.min);
    EXPECT_EQ(a.sec, c.sec);
    // Compared bit for bit, so expected values must round exactly as the code does.
    EXPECT_EQ(a.degrees, c.degrees);
  }
}

}  // namespace
