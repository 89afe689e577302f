// The raster preview's sidecar and its geo-reference: the round trip, every kind of damage, the
// window rule, the classes at their boundaries.
#include "formats/preview_raster.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <zlib.h>

#include <vector>

namespace {

PreviewRasterRef made(double w, double s, double e, double n, double low, double high) {
  PreviewRasterRef ref{};
  EXPECT_EQ(preview_raster_ref_make(w, s, e, n, low, high, &ref), PREVIEW_REF_OK);
  return ref;
}

// Field by field: the record has padding after its last field.
void expect_same(const PreviewRasterRef &a, const PreviewRasterRef &b) {
  const double da[] = {a.west,         a.south, a.east, a.north, a.window_west,
                       a.window_north, a.step,  a.low,  a.high};
  const double db[] = {b.west,         b.south, b.east, b.north, b.window_west,
                       b.window_north, b.step,  b.low,  b.high};
  EXPECT_EQ(memcmp(da, db, sizeof da), 0);
  EXPECT_EQ(a.image_check, b.image_check);
}

std::vector<uint8_t> encoded(const PreviewRasterRef &ref) {
  std::vector<uint8_t> bytes(PREVIEW_REF_BYTES);
  preview_raster_ref_encode(&ref, bytes.data());
  return bytes;
}

TEST(PreviewRaster, NamesSitBesideTheOtherPreviews) {
  EXPECT_STREQ(PREVIEW_NAME_GDAL, "DEMPrev_GDAL.raw");
  EXPECT_STREQ(PREVIEW_REF_NAME_GDAL, "DEMPrev_GDAL.ref");
  EXPECT_EQ(DATA_TYPE_RASTER, 2);
}

// A wide and a tall extent, a 10 km tile, one across 180 degrees: the window is square, holds
// the extent and has it in its middle; the edges map back to the extent's edges.
TEST(PreviewRaster, WindowIsSquareAndCentredOnTheExtent) {
  const struct {
    double w, s, e, n;
  } cases[] = {{-10.0, 40.0, 20.0, 50.0},
               {5.0, -60.0, 6.0, 10.0},
               {7.0, 46.0, 7.13, 46.09},
               {170.0, -20.0, 190.0, -10.0},
               {-180.0, -90.0, 180.0, 90.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " " << c.s << " " << c.e << " " << c.n);
    PreviewRasterRef ref = made(c.w, c.s, c.e, c.n, 0.0, 100.0);
    const double side = fmax(c.e - c.w, c.n - c.s);
    EXPECT_DOUBLE_EQ(ref.step * PREVIEW_SIDE, side);
    EXPECT_DOUBLE_EQ(preview_raster_col_to_lon(&ref, 2048.0), (c.w + c.e) / 2);
    EXPECT_DOUBLE_EQ(preview_raster_row_to_lat(&ref, 2048.0), (c.s + c.n) / 2);
    EXPECT_GE(preview_raster_lon_to_col(&ref, c.w), -1e-6);
    EXPECT_LE(preview_raster_lon_to_col(&ref, c.e), 4096.0 + 1e-6);
    EXPECT_LE(preview_raster_lat_to_row(&ref, c.s), 4096.0 + 1e-6);
    EXPECT_GE(preview_raster_lat_to_row(&ref, c.n), -1e-6);
    // The longer side spans the whole image.
    if (c.e - c.w >= c.n - c.s) {
      EXPECT_NEAR(preview_raster_lon_to_col(&ref, c.w), 0.0, 1e-6);
    } else {
      EXPECT_NEAR(preview_raster_lat_to_row(&ref, c.n), 0.0, 1e-6);
    }
    EXPECT_NEAR(preview_raster_lon_to_col(&ref, preview_raster_col_to_lon(&ref, 1234.5)), 1234.5,
                1e-6);
  }
  // One sample of a fine raster: a window of the narrowest side, not one of a few metres.
  PreviewRasterRef point = made(3.0, 4.0, 3.000001, 4.000001, 1.0, 1.0);
  EXPECT_DOUBLE_EQ(point.step * PREVIEW_SIDE, PREVIEW_RASTER_MIN_SIDE);
}

TEST(PreviewRaster, MakerRefusesWhatTheDecoderWould) {
  const double inf = INFINITY;
  const struct {
    double w, s, e, n, low, high;
  } bad[] = {{10, 0, 5, 1, 0, 1},    {0, 10, 1, 5, 0, 1},     {0, -91, 1, 0, 0, 1},
             {0, 0, 1, 91, 0, 1},    {-200, 0, 200, 1, 0, 1}, {0, 0, 1, 1, 5, 4},
             {NAN, 0, 1, 1, 0, 1},   {0, 0, inf, 1, 0, 1},    {0, 0, 1, 1, 0, NAN},
             {-1e300, 0, 1, 1, 0, 1}};
  for (const auto &b : bad) {
    PreviewRasterRef ref{};
    ref.step = 42.0;
    EXPECT_EQ(preview_raster_ref_make(b.w, b.s, b.e, b.n, b.low, b.high, &ref),
              PREVIEW_REF_BAD_VALUES)
        << b.w << " " << b.s << " " << b.e << " " << b.n << " " << b.low << " " << b.high;
    EXPECT_EQ(ref.step, 42.0);  // untouched
  }
}

TEST(PreviewRaster, SidecarRoundTripsBitForBit) {
  PreviewRasterRef ref = made(-122.51, 37.7, -122.35, 37.83, -12.25, 284.5);
  ref.image_check = 0xC0FFEE01u;
  std::vector<uint8_t> bytes = encoded(ref);
  ASSERT_EQ(bytes.size(), 92u);
  EXPECT_EQ(memcmp(bytes.data(), "OROGREF\n\x01\0\0\0", 12), 0);
  PreviewRasterRef back{};
  ASSERT_EQ(preview_raster_ref_decode(bytes.data(), bytes.size(), &back), PREVIEW_REF_OK);
  expect_same(back, ref);
}

// Every flipped bit, a cut or a longer file, a wrong version even with a right check sum, and
// impossible values behind a right check sum: each refused with its reason, the output kept.
TEST(PreviewRaster, DecoderRefusesEveryDamage) {
  const PreviewRasterRef ref = made(0.0, 0.0, 2.0, 1.0, 0.0, 10.0);
  const std::vector<uint8_t> good = encoded(ref);
  PreviewRasterRef out{};
  out.step = 42.0;
  for (size_t i = 0; i < good.size(); i++) {
    for (int bit = 0; bit < 8; bit++) {
      std::vector<uint8_t> bytes = good;
      bytes[i] ^= (uint8_t)(1u << bit);
      ASSERT_NE(preview_raster_ref_decode(bytes.data(), bytes.size(), &out), PREVIEW_REF_OK)
          << "byte " << i << " bit " << bit;
    }
  }
  for (size_t size : {size_t{0}, size_t{12}, size_t{91}, size_t{93}, size_t{4096}}) {
    std::vector<uint8_t> bytes = good;
    bytes.resize(size);
    EXPECT_EQ(preview_raster_ref_decode(bytes.data(), bytes.size(), &out), PREVIEW_REF_BAD_SIZE);
  }
  EXPECT_EQ(preview_raster_ref_decode(nullptr, 92, &out), PREVIEW_REF_BAD_SIZE);

  // Re-sealed with a fresh check sum (zlib's, an independent CRC-32): only the content's own
  // checks stand in the way.
  auto resealed = [&](size_t at, const void *value, size_t n) {
    std::vector<uint8_t> bytes = good;
    memcpy(bytes.data() + at, value, n);
    const uint32_t crc = (uint32_t)crc32(0L, bytes.data(), 88);
    for (int k = 0; k < 4; k++) bytes[88 + k] = (uint8_t)(crc >> (8 * k));
    return bytes;
  };
  std::vector<uint8_t> same = resealed(0, "O", 1);
  EXPECT_EQ(same, good);  // our check sum is zlib's
  EXPECT_EQ(preview_raster_ref_decode(resealed(0, "P", 1).data(), 92, &out), PREVIEW_REF_BAD_MAGIC);
  const uint32_t version2 = 2;
  EXPECT_EQ(preview_raster_ref_decode(resealed(8, &version2, 4).data(), 92, &out),
            PREVIEW_REF_BAD_VERSION);

  const double nan = NAN, far_north = 95.0, east_of_window = 30.0, low_above_high = 11.0;
  const struct {
    size_t at;
    double value;
  } values[] = {{12, nan}, {36, far_north}, {28, east_of_window}, {68, low_above_high},
                {60, 0.0}, {60, -1.0}};
  for (const auto &v : values) {
    std::vector<uint8_t> bytes = resealed(v.at, &v.value, 8);
    EXPECT_EQ(preview_raster_ref_decode(bytes.data(), bytes.size(), &out), PREVIEW_REF_BAD_VALUES)
        << "offset " << v.at << " value " << v.value;
  }
  EXPECT_EQ(out.step, 42.0);
  for (int code = PREVIEW_REF_OK; code <= PREVIEW_REF_BAD_VALUES + 1; code++)
    EXPECT_NE(preview_raster_ref_problem(code), nullptr);
}

// The image check is zlib's CRC-32 of every 64th row, fed in turn.
TEST(PreviewRaster, ImageCheckIsTheCrcOfEvery64thRow) {
  std::vector<uint8_t> image(PREVIEW_BYTES);
  for (size_t i = 0; i < image.size(); i++) image[i] = (uint8_t)(i * 2654435761u >> 13);
  uLong want = crc32(0L, Z_NULL, 0);
  for (int row = 0; row < 4096; row += 64) want = crc32(want, image.data() + row * 4096L, 4096);
  EXPECT_EQ(preview_raster_image_check(image.data()), (uint32_t)want);
  image[63 * 4096 + 7] ^= 1;  // a row the check does not read
  EXPECT_EQ(preview_raster_image_check(image.data()), (uint32_t)want);
  image[64 * 4096 + 4095] ^= 1;
  EXPECT_NE(preview_raster_image_check(image.data()), (uint32_t)want);
}

TEST(PreviewRaster, ClassesStretchOverTheHeightRange) {
  const PreviewRasterRef ref = made(0, 0, 1, 1, -500.0, 254.0);  // 1 m a class above zero
  const PreviewRasterRef high_only = made(0, 0, 1, 1, 1000.0, 1254.0);
  const PreviewRasterRef flat = made(0, 0, 1, 1, 7.0, 7.0);
  const struct {
    const PreviewRasterRef *ref;
    int has_data;
    double metres;
    int expected;
  } cases[] = {
      {&ref, 0, 100.0, 0},        {&ref, 1, NAN, 0},         {&ref, 1, -500.0, 1},
      {&ref, 1, -1e-9, 1},        {&ref, 1, 0.0, 2},         {&ref, 1, 0.999, 2},
      {&ref, 1, 1.0, 3},          {&ref, 1, 252.999, 254},   {&ref, 1, 253.0, 255},
      {&ref, 1, 254.0, 255},      {&ref, 1, 1e30, 255},      {&ref, 1, INFINITY, 255},
      {&high_only, 1, 1000.0, 2}, {&high_only, 1, 500.0, 2}, {&high_only, 1, 1001.0, 3},
      {&flat, 1, 7.0, 2},         {&flat, 1, -INFINITY, 1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(preview_raster_class(c.ref, c.has_data, c.metres), c.expected) << c.metres;
    // The row form agrees, and leaves a NaN's byte alone.
    const float one = (float)c.metres;
    uint8_t got = 0xEE;
    preview_raster_classes(c.ref, &one, &got, 1);
    const int want = isnan(one) ? 0xEE : preview_raster_class(c.ref, 1, one);
    if (c.has_data) {
      EXPECT_EQ(got, want) << c.metres;
    }
  }
}

}  // namespace
