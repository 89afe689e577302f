// The preview file's definition: names, classes at their boundaries, geo-reference.
#include "formats/preview_file.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

namespace {

TEST(PreviewFile, NamesByDataType) {
  EXPECT_STREQ(preview_file_name(DATA_TYPE_GSI_MEM), "DEMPrev_MEM50.raw");
  EXPECT_STREQ(preview_file_name(DATA_TYPE_GTOPO30), "DEMPrev_GTOPO30.raw");
  EXPECT_EQ(preview_file_name(2), nullptr);
  EXPECT_EQ(preview_file_name(-1), nullptr);
  // One byte for each cell of a 4096 x 4096 image.
  EXPECT_EQ(PREVIEW_BYTES, 16777216L);
  // The row comes first: 1 x 4096 + 2 = 4098.
  EXPECT_EQ(preview_offset(1, 2), 4098L);
  EXPECT_EQ(preview_offset(4095, 4095), PREVIEW_BYTES - 1);
}

struct GsiCase {
  int has_data;
  long tenths;
  int expected;
};

// The expected values fit classes 117.1875 tenths wide, starting at 1: two widths make 234.375, so
// 234 is still class 2 and 235 opens class 3. Values below 0 stay in class 1 and high ones stop at
// 127; the LONG limits check that the extremes do not overflow into another class.
TEST(PreviewFile, GsiClassesAtTheirBoundaries) {
  const GsiCase cases[] = {
      {0, GSI_MESH_NO_DATA, 0},
      {0, 500, 0},  // no data wins over the value
      {1, -9998, 1},
      {1, -5, 1},
      {1, -1, 1},
      {1, 0, 1},
      {1, 117, 1},
      {1, 118, 2},
      {1, 234, 2},
      {1, 235, 3},
      {1, 14765, 126},
      {1, 14766, 127},
      {1, 20000, 127},
      {1, LONG_MAX, 127},
      {1, LONG_MIN, 1},
  };
  for (const GsiCase &c : cases) {
    EXPECT_EQ(preview_class_gsi(c.has_data, c.tenths), c.expected)
        << "has_data " << c.has_data << " tenths " << c.tenths;
  }
}

TEST(PreviewFile, Gtopo30ClassesAtTheirBoundaries) {
  const struct {
    long metres;
    int expected;
  } cases[] = {
      {GTOPO30_SEA, 0}, {-5, 0},      {0, 0},          {1, 1},        {15, 1},
      {16, 2},          {31, 2},      {32, 3},         {3968, 254},   {3969, 255},
      {8848, 255},      {32767, 255}, {LONG_MAX, 255}, {LONG_MIN, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(preview_class_gtopo30(c.metres), c.expected) << "metres " << c.metres;
  }
}

TEST(PreviewFile, ClassesNeverPassTheirDataTypesTop) {
  for (long v = -10000; v <= 40000; v++) {
    ASSERT_LE(preview_class_gsi(1, v), PREVIEW_GSI_MAX_CLASS) << v;
    // With data present the class is at least 1, which keeps 0 for cells without data.
    ASSERT_GE(preview_class_gsi(1, v), 1) << v;
  }
  // Classes climb one step at a time: no value skips or repeats a boundary.
  int last = 0;
  for (long v = 0; v <= 5000; v++) {
    int c = preview_class_gtopo30(v);
    ASSERT_TRUE(c == last || c == last + 1) << v;
    last = c;
  }
  // Starting from 0 in steps of at most one, reaching 255 proves that every class occurred.
  EXPECT_EQ(last, 255);
}

// A row is 22 / 4096 degrees and a column 34 / 4096. Both are exact binary fractions, so plain
// equality is enough here.
TEST(PreviewFile, GsiGeoReference) {
  EXPECT_EQ(preview_row_to_lat(DATA_TYPE_GSI_MEM, 0), 46.0);
  EXPECT_EQ(preview_row_to_lat(DATA_TYPE_GSI_MEM, 4096), 24.0);
  EXPECT_EQ(preview_row_to_lat(DATA_TYPE_GSI_MEM, 1), 46.0 - 0.00537109375);
  EXPECT_EQ(preview_col_to_lon(DATA_TYPE_GSI_MEM, 0), 124.0);
  EXPECT_EQ(preview_col_to_lon(DATA_TYPE_GSI_MEM, 4096), 158.0);
  EXPECT_EQ(preview_col_to_lon(DATA_TYPE_GSI_MEM, 1), 124.00830078125);
  EXPECT_EQ(preview_lat_to_row(DATA_TYPE_GSI_MEM, 35.0), 2048.0);
  EXPECT_EQ(preview_lon_to_col(DATA_TYPE_GSI_MEM, 141.0), 2048.0);
}

// Both axes use 360 / 4096 = 0.087890625 degrees per cell, so the 180 degrees of latitude fill
// only 2048 rows, from 1024 to 3072, with the equator at 2048.
TEST(PreviewFile, Gtopo30GeoReference) {
  EXPECT_EQ(preview_row_to_lat(DATA_TYPE_GTOPO30, PREVIEW_GTOPO30_NORTH_ROW), 90.0);
  EXPECT_EQ(preview_row_to_lat(DATA_TYPE_GTOPO30, 2048), 0.0);
  EXPECT_EQ(preview_row_to_lat(DATA_TYPE_GTOPO30, PREVIEW_GTOPO30_SOUTH_ROW), -90.0);
  EXPECT_EQ(preview_col_to_lon(DATA_TYPE_GTOPO30, 0), -180.0);
  EXPECT_EQ(preview_col_to_lon(DATA_TYPE_GTOPO30, 2048), 0.0);
  EXPECT_EQ(preview_col_to_lon(DATA_TYPE_GTOPO30, 16), -178.59375);  // 1.40625 deg further
  EXPECT_EQ(preview_col_to_lon(DATA_TYPE_GTOPO30, 4095), 180.0 - 0.087890625);
  EXPECT_EQ(preview_lat_to_row(DATA_TYPE_GTOPO30, -90.0), 3072.0);
  EXPECT_EQ(preview_lon_to_col(DATA_TYPE_GTOPO30, 180.0), 4096.0);
  // Every column and row comes back where it started.
  for (int t = 0; t < 2; t++) {
    // Steps of an eighth are exact in a double and check that positions inside a cell are not
    // rounded to whole ones.
    for (double i = 0; i <= 4096; i += 0.125) {
      ASSERT_EQ(preview_lon_to_col(t, preview_col_to_lon(t, i)), i) << t;
      ASSERT_NEAR(preview_lat_to_row(t, preview_row_to_lat(t, i)), i, 1e-9) << t;
    }
  }
}

TEST(PreviewFile, UnknownDataTypeHasNoGeoReference) {
  // NaN is unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(isnan(preview_row_to_lat(2, 0)));
  EXPECT_TRUE(isnan(preview_col_to_lon(-1, 0)));
  EXPECT_TRUE(isnan(preview_lat_to_row(2, 0)));
  EXPECT_TRUE(isnan(preview_lon_to_col(2, 0)));
}

}  // namespace
