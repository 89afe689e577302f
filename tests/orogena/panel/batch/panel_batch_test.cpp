// The area panel, the map canvas and the options form played through the batch host
// (build/bin/modeler --batch) as a user would: typed values, mouse actions, the dumps the
// host prints, the messages on stderr.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kBin = TEST_BIN_DIR;

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> dumps;  // stdout split at each "panel" / "form" heading

  // The value text of control #n in the k-th dump (negative k counts from the end).
  std::string value(int k, int n) const {
    const std::string &d = dumps.at(k < 0 ? dumps.size() + k : static_cast<size_t>(k));
    const std::string head = "#" + std::to_string(n) + " ";
    size_t at = d.find("\n" + head);
    if (at == std::string::npos) return "(no #" + std::to_string(n) + ")";
    const size_t end = d.find('\n', at + 1);
    const std::string line = d.substr(at + 1, end - at - 1);
    const size_t eq = line.find(" = ");
    return eq == std::string::npos ? line : line.substr(eq + 3);
  }
};

class PanelBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    // Both previews, so that the canvas takes the mouse for either data type.
    std::vector<char> image(4096 * 4096);
    for (size_t i = 0; i < image.size(); i++) image[i] = static_cast<char>((i >> 4) & 0x7F);
    for (const char *name : {"DEMPrev_MEM50.raw", "DEMPrev_GTOPO30.raw"})
      std::ofstream(dir_ + "/" + name, std::ios::binary).write(image.data(), image.size());
  }

  Outcome run(const std::string &script) {
    std::ofstream(dir_ + "/script.txt", std::ios::binary) << script;
    const test_support::ProcessResult r =
        test_support::run_process("'" + kBin + "/modeler' --batch script.txt", dir_);
    Outcome o;
    o.status = r.status;
    o.out = r.out;
    o.err = r.err;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("panel ", 0) == 0 || line.rfind("form ", 0) == 0) o.dumps.emplace_back();
      if (!o.dumps.empty()) o.dumps.back() += "\n" + line;
    }
    return o;
  }

  test_support::TempDir temp_{"panel_batch"};
  const std::string dir_ = temp_.path();
};

// Control numbers of the area panel's dump.
enum {
  kDataType = 1,
  kDataDir = 2,
  kCoordinate = 3,
  kLonHemi = 4,
  kLonDeg = 5,
  kLonMin = 6,
  kLonSec = 7,
  kLatHemi = 8,
  kLatDeg = 9,
  kLatMin = 10,
  kLatSec = 11,
  kLonWDeg = 12,
  kLonWMin = 13,
  kLonWSec = 14,
  kLonKm = 15,
  kLatWDeg = 16,
  kLatWMin = 17,
  kLatWSec = 18,
  kLatKm = 19,
  kCols = 20,
  kRows = 21,
  kScaleX = 22,
  kScaleY = 23,
  kScaleZ = 24
};

// "E 132 30 0" style: hemisphere and the three fields of the centre.
std::string centre_lon(const Outcome &o, int k) {
  return o.value(k, kLonHemi) + " " + o.value(k, kLonDeg) + " " + o.value(k, kLonMin) + " " +
         o.value(k, kLonSec);
}
std::string centre_lat(const Outcome &o, int k) {
  return o.value(k, kLatHemi) + " " + o.value(k, kLatDeg) + " " + o.value(k, kLatMin) + " " +
         o.value(k, kLatSec);
}

// What control #control shows in dump number `dump`.
struct Shown {
  int dump, control;
  std::string value;
};
void expect_shown(const Outcome &o, std::initializer_list<Shown> shown) {
  for (const Shown &s : shown)
    EXPECT_EQ(o.value(s.dump, s.control), s.value) << "dump " << s.dump << ", #" << s.control;
}

// A click in Select mode at canvas pixel (cx, cy) moves the centre there: a probe of the view.
std::string probe(int cx, int cy) {
  const std::string at = std::to_string(120 + cx) + " " + std::to_string(300 + cy);
  return "set #27 Selct\nmouse press " + at + "\nmouse release " + at + "\ndump\n";
}

/* ---- Main panel ----------------------------------------------------------------------------- */

TEST_F(PanelBatch, DirectoryKeepsOneTrailingSeparator) {
  const struct {
    const char *typed, *shown;
  } cases[] = {{"/data//", "\"/data/\""}, {"/data/", "\"/data/\""},
               {"/data", "\"/data/\""},   {"/", "\"/\""},
               {"//", "\"/\""},           {"", "\"\""}};
  std::string script = "run\n";
  for (const auto &c : cases)
    script += "set \"Data Directory\" \"" + std::string(c.typed) + "\"\ndump\n";
  script += "press Cancel\n";
  Outcome o = run(script);
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(o.dumps.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(o.value(i, kDataDir), cases[i].shown);
}

TEST_F(PanelBatch, ResolutionAndScaleAreLimitedAsTyped) {
  Outcome o = run(R"S(run
set "Mesh resolution Long." 5
set "Mesh resolution Long." "Lat." 1000
set "Scale  X" -2.5
set "Scale  X" "Z" -1
set "Scale  X" "Y" 3.25
dump
press Cancel
)S");
  ASSERT_EQ(o.status, 0) << o.err;
  expect_shown(o, {{0, kCols, "10"},
                   {0, kRows, "512"},
                   {0, kScaleX, "0"},
                   {0, kScaleZ, "0"},
                   {0, kScaleY, "3.25"}});
}

TEST_F(PanelBatch, GsiLimitOnSwitchingTypeAndGhostedFieldsKeepValues) {
  Outcome o = run(R"S(run
set "Data Type" "USGS DEM"
set "Longitude Width" "(deg)" 40
set "Latitude Width" "(deg)" 35
dump
set "Data Type" "GSI MEM"
dump
set "Longitude Width" "(deg)" 45
dump
set Coordinate GEOCENTRIC
set "Scale  X" "Y" 2
dump
press Cancel
)S");
  ASSERT_EQ(o.status, 0) << o.err;
  expect_shown(o, {{0, kLonWDeg, "40"},
                   {0, kLonKm, "3200 (ghosted)"},
                   {1, kLonWDeg, "30"},
                   {1, kLatWDeg, "30"},
                   {1, kLonKm, "2400"},
                   // Typed after the switch, a wider area stays until a popup changes again;
                   // GEOCENTRIC ghosts X and Z with their values.
                   {2, kLonWDeg, "45"},
                   {3, kLonWDeg, "30"},
                   {3, kScaleX, "1 (ghosted)"},
                   {3, kScaleZ, "1 (ghosted)"},
                   {3, kScaleY, "2"}});
}

TEST_F(PanelBatch, OkRefusesAndCancelKeepsTheEdits) {
  Outcome o = run(R"S(run
set "Center Latitude" South
set "Center Latitude" "(deg)" 95
press OK
run
set "Data Directory" /nowhere/
set "Latitude Width" "(deg)" 0
press OK
run
set "Latitude Width" "(sec)" 1
set "Longitude Width" "(deg)" 0
press OK
run
set "Longitude Width" "(deg)" 2
set "Mesh resolution Long." 77
press Cancel
run
dump
press Cancel
)S");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("error: Not Set Data Directory\n"), std::string::npos) << o.err;
  // Once for the flat latitude, once for the flat longitude.
  size_t first = o.err.find("error: no data\n");
  ASSERT_NE(first, std::string::npos) << o.err;
  EXPECT_NE(o.err.find("error: no data\n", first + 1), std::string::npos) << o.err;
  // South 95 was held to 90; every edit survived the refusals and the Cancel.
  EXPECT_EQ(centre_lat(o, 0), "\"South\" 90 0 0");
  expect_shown(o, {{0, kDataDir, "\"/nowhere/\""},
                   {0, kLatWDeg, "0"},
                   {0, kLatWSec, "1"},
                   {0, kLonWDeg, "2"},
                   {0, kCols, "77"}});
}

/* ---- Map canvas -------------------------------------------------------------------------------
 */

TEST_F(PanelBatch, ZoomAboutTheClickedPointWithinZeroToSeven) {
  std::string script = "run\n" + probe(0, 0);            // zoom 0: canvas (0, 0) is 124 E 46 N
  script += "set #27 Zoom\nmouse press 248 428 ctrl\n";  // out at zoom 0: nothing
  script += probe(0, 0);
  script += "set #27 Zoom\nmouse press 248 428\n";  // in at the middle: view (128, 128)
  script += probe(0, 0) + probe(128, 128);
  script += "set #27 Zoom\nmouse press 184 332 alt\n";  // out at (64, 32): view -32 -> 0
  script += probe(0, 0);
  script += "set #27 Zoom\n";
  for (int i = 0; i < 8; i++) script += "mouse press 248 428\n";  // the eighth changes nothing
  script += probe(0, 0) + "press Cancel\n";
  Outcome o = run(script);
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(o.dumps.size(), 6u);
  EXPECT_EQ(centre_lon(o, 0), "\" East\" 124 0 0");
  EXPECT_EQ(centre_lat(o, 0), "\"North\" 46 0 0");
  EXPECT_EQ(centre_lon(o, 1), "\" East\" 124 0 0");
  // Zoom 1, view (128, 128): canvas (0, 0) is preview (1024, 1024), the middle stays 141 E 35 N.
  EXPECT_EQ(centre_lon(o, 2), "\" East\" 132 30 0");
  EXPECT_EQ(centre_lat(o, 2), "\"North\" 40 30 0");
  EXPECT_EQ(centre_lon(o, 3), "\" East\" 141 0 0");
  EXPECT_EQ(centre_lat(o, 3), "\"North\" 35 0 0");
  EXPECT_EQ(centre_lon(o, 4), "\" East\" 124 0 0");
  // Zoom 7, view 16256: preview column 2032, 140.8671875 E.
  EXPECT_EQ(centre_lon(o, 5), "\" East\" 140 52 1");
  // Both widths kept by every click.
  EXPECT_EQ(o.value(5, kLonWDeg), "1");
  EXPECT_EQ(o.value(5, kLatWDeg), "1");
}

TEST_F(PanelBatch, WorldWrapsWhileDraggingAndAltDragScrollsInSelect) {
  std::string script = "run\nset \"Data Type\" \"USGS DEM\"\nset #27 Move\nmouse press 300 428\n";
  for (int x = 200; x >= -1700; x -= 100) script += "mouse move " + std::to_string(x) + " 428\n";
  script += "mouse release -1700 428\n" + probe(0, 128);
  // Alt-drag in Select mode scrolls back by 80 pixels.
  script += "mouse press 200 428 alt\nmouse move 280 428 alt\nmouse release 280 428 alt\n";
  script += probe(0, 128) + "press Cancel\n";
  Outcome o = run(script);
  ASSERT_EQ(o.status, 0) << o.err;
  // From 0 E, 20 steps of 100 canvas pixels east: 2000 x 1.40625 = 2812.5, which is 292.5 E
  // round the globe, shown as 67.5 W; the canvas middle row is the equator.
  EXPECT_EQ(centre_lon(o, 0), "\" West\" 67 30 0");
  EXPECT_EQ(centre_lat(o, 0), "\"North\" 0 0 0");
  // 80 pixels back west: 112.5 degrees less.
  EXPECT_EQ(centre_lon(o, 1), "\" West\" 180 0 0");
}

TEST_F(PanelBatch, BandAboveThePoleAndClickWithoutDrag) {
  Outcome o = run(R"S(run
set "Data Type" "USGS DEM"
mouse press 130 310
mouse move 180 400
mouse release 180 400
dump
mouse press 248 364
mouse release 248 364
dump
press Cancel
)S");
  ASSERT_EQ(o.status, 0) << o.err;
  // The band began above 90 N (canvas row 10; the pole is row 64) and is held there: the area
  // runs from 90 N to 180 - 100 x 1.40625 = 39.375 N.
  expect_shown(o, {{0, kLatWDeg, "50"}, {0, kLatWMin, "37"}, {0, kLatWSec, "30"}});
  EXPECT_EQ(centre_lat(o, 0), "\"North\" 64 41 15");
  EXPECT_EQ(o.value(0, kLonWDeg), "70");
  // A click moves the centre to the point (canvas row 64: 90 N) and keeps both widths.
  EXPECT_EQ(centre_lat(o, 1), "\"North\" 90 0 0");
  EXPECT_EQ(o.value(1, kLatWDeg), "50");
  EXPECT_EQ(o.value(1, kLonWDeg), "70");
}

// A raster map without its geo-reference: blank, said once when it is chosen, and a band on
// it changes nothing.
TEST_F(PanelBatch, RasterMapWithoutItsGeoReferenceIsNotShownAndSaysWhy) {
  std::vector<char> image(4096 * 4096, 9);
  std::ofstream(dir_ + "/DEMPrev_GDAL.raw", std::ios::binary).write(image.data(), image.size());
  Outcome o = run(R"S(run
set "Data Type" "GDAL RASTER"
dump
mouse press 130 310
mouse move 180 400
mouse release 180 400
dump
set "Data Type" "USGS DEM"
set "Data Type" "GDAL RASTER"
press Cancel
)S");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string told =
      "error: The map DEMPrev_GDAL.raw is not shown:\n"
      "       its geo-reference DEMPrev_GDAL.ref is missing.\n";
  const size_t at = o.err.find(told);
  EXPECT_NE(at, std::string::npos) << o.err;
  EXPECT_EQ(o.err.find(told, at + 1), std::string::npos) << "told twice:\n" << o.err;
  EXPECT_EQ(o.value(0, kDataType), "\"GDAL RASTER\"");
  EXPECT_EQ(centre_lon(o, 1), centre_lon(o, 0));
  EXPECT_EQ(centre_lat(o, 1), centre_lat(o, 0));
  EXPECT_EQ(o.value(1, kLonWDeg), o.value(0, kLonWDeg));
}

/* ---- Options form ------------------------------------------------------------------------------
 */

TEST_F(PanelBatch, TextureResolutionLimitedWhileTypingAndKeptAfterCancel) {
  Outcome o = run(R"S(run
press "Advanced option"
set "Output texture" 1
set "Texture resolution" 8
dump
press Cancel
press "Advanced option"
dump
set "Output texture" 1
set "Texture resolution" 4096
press Cancel
press "Advanced option"
dump
press Cancel
press Cancel
)S");
  ASSERT_EQ(o.status, 0) << o.err;
  expect_shown(o, {{0, 11, "16"},
                   // Cancel dropped "Output texture" but not the resolution.
                   {1, 9, "0"},
                   {1, 11, "16 (disabled)"},
                   {2, 11, "1024 (disabled)"}});
}

TEST_F(PanelBatch, DefaultColorTakesEffectOnlyWithOk) {
  Outcome o = run(R"S(run
press "Advanced option"
set High "0.1 0.2 0.3"
press OK
press "Advanced option"
press "Default Color"
dump
press Cancel
press "Advanced option"
dump
press "Default Color"
press OK
press "Advanced option"
dump
press Cancel
press Cancel
)S");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string high_default = "0.7529411764705882 0.25098039215686274 0.12156862745098039";
  expect_shown(
      o, {{0, 13, high_default}, {1, 13, "0.1 0.2 0.3"}, {2, 13, high_default}, {2, 18, "0 0 1"}});
}

}  // namespace
