// The GTOPO30 preview from generated tiles of their real sizes, against an image worked out
// here from the placement rules alone.
#include <gtest/gtest.h>

#include "support.h"
#include "vistamap/FileUtil.h"

using namespace vmtest;
using forms::Click;
using forms::Type;

namespace {

// Sample values: small, signed, different in every tile, row and column, with sea; the
// first samples of the W180N90 block's top row hold the class boundaries.
const int kBoundary[] = {-9999, -5, 0, 1, 15, 16, 3968, 3969, 32767};

int tile_value(int tile, int i, int j) {
  if (tile == 0 && i == 0) {
    for (int c = 0; c < 9; ++c)
      if (j == c * 4800 / 455) return kBoundary[c];
  }
  if ((i + j) % 97 == 0) return -9999;
  return (i * 3 + j * 7 + tile * 1000) % 4200 - 150;
}

struct Tile {
  const char *stored_as;  // where and in what letter case the tile is stored
  int west, north;
};

// W180N90 first (the boundary values), the 10 S tile at the east edge, and two Antarctic
// tiles with the one between them (W000S60) missing.
const Tile kTiles[] = {
    {"north/deep/w180n90.dem", -180, 90},
    {"E140S10.DEM", 140, -10},
    {"south/E060S60.DEM", 60, -60},
    {"south/x/y/e120s60.DEM", 120, -60},
};

int expected_class(int v) {
  if (v <= 0) return 0;  // sea (-9999) too
  int q = v * 8 / 125;   // floor(v / 15.625) for v > 0
  return q >= 255 ? 255 : 1 + q;
}

// Drawn in the order of the tile grid: the three northern rows, then the Antarctic tiles.
std::vector<uint8_t> expected_image() {
  std::vector<uint8_t> image(16777216, 0);
  for (int t = 0; t < 4; ++t) {
    const Tile &tile = kTiles[t];
    bool antarctic = tile.north == -60;
    int cols = antarctic ? 7200 : 4800, rows = antarctic ? 3600 : 6000;
    int bcols = antarctic ? 682 : 455, brows = antarctic ? 341 : 569;
    int row0 = antarctic ? 2728 : 1024 + (90 - tile.north) * 569 / 50;
    int col0 = antarctic ? (tile.west + 180) / 60 * 682 : (tile.west + 180) / 40 * 455;
    for (int r = 0; r < brows; ++r)
      for (int c = 0; c < bcols; ++c)
        image[static_cast<size_t>(row0 + r) * 4096 + col0 + c] =
            static_cast<uint8_t>(expected_class(tile_value(t, r * rows / brows, c * cols / bcols)));
  }
  return image;
}

}  // namespace

class Gtopo30Build : public ::testing::Test {
 protected:
  // The tiles are written once for the whole test binary: they are big.
  static void SetUpTestSuite() {
    tiles_ = new TempDir;
    for (int t = 0; t < 4; ++t) {
      std::string path = *tiles_ / kTiles[t].stored_as;
      make_dirs(path.substr(0, path.find_last_of('/')));
      write_tile(path, kTiles[t].north == -60, [t](int i, int j) { return tile_value(t, i, j); });
    }
  }
  static void TearDownTestSuite() {
    delete tiles_;
    tiles_ = nullptr;
  }

  std::vector<uint8_t> build(Session &s) {
    Type(*s.form->edtDEM, tiles_->path() + "/");
    Click(*s.form->RadioGTOPO30);
    s.choose_output(out_ / "preview.raw");
    s.make();
    return read_bytes(out_ / "preview.raw");
  }

  static TempDir *tiles_;
  TempDir out_;
};

TempDir *Gtopo30Build::tiles_ = nullptr;

TEST_F(Gtopo30Build, ImageEqualsThePlacementRulesByteForByte) {
  Session s;
  ProgressRecorder &progress = s.record_progress();
  std::vector<uint8_t> image = build(s);
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Completed.");
  ASSERT_EQ(image.size(), 16777216u);
  std::vector<uint8_t> expected = expected_image();
  size_t first_difference = 0;
  while (first_difference < image.size() && image[first_difference] == expected[first_difference])
    ++first_difference;
  EXPECT_EQ(first_difference, image.size())
      << "row " << first_difference / 4096 << " column " << first_difference % 4096;

  // The boundary classes, in the top-left corner of the first tile.
  const int classes[] = {0, 0, 0, 1, 1, 2, 254, 255, 255};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(image[1024 * 4096 + c], classes[c]) << "column " << c;

  // Rows 2728 to 2730: the Antarctic tile wins where it reaches, the 10 S tile keeps columns
  // 4092 to 4094; below them those columns stay 0; column 4095 is 0 everywhere.
  auto at = [&](int row, int col) { return image[static_cast<size_t>(row) * 4096 + col]; };
  auto tile_class = [](int t, int i, int j) { return expected_class(tile_value(t, i, j)); };
  EXPECT_EQ(at(2728, 3500), tile_class(3, 0, (3500 - 3410) * 7200 / 682));
  EXPECT_EQ(at(2730, 4092), tile_class(1, 568 * 6000 / 569, 452 * 4800 / 455));
  int nonzero_in_overlap = 0;
  for (int row = 2728; row <= 2730; ++row)
    for (int col = 4092; col <= 4094; ++col) nonzero_in_overlap += at(row, col) != 0;
  EXPECT_GT(nonzero_in_overlap, 0);
  for (int row = 2731; row <= 3068; ++row)
    for (int col = 4092; col <= 4094; ++col) ASSERT_EQ(at(row, col), 0) << row << "," << col;
  for (int row = 0; row < 4096; ++row) ASSERT_EQ(at(row, 4095), 0) << row;

  // The missing W000S60 shifts nothing: its block is 0, E060S60 starts at column 2728.
  for (int col = 2046; col <= 2727; ++col) ASSERT_EQ(at(2900, col), 0) << col;
  EXPECT_EQ(at(2900, 2728), tile_class(2, (2900 - 2728) * 3600 / 341, 0));

  // The bar steps once per tile, found or not, and ends at 100.
  std::vector<int> steps = {0};
  for (int count = 1; count <= 33; ++count) steps.push_back(count * 100 / 33);
  steps.push_back(100);
  EXPECT_EQ(progress.positions, steps);
}

TEST_F(Gtopo30Build, TheFirstOfTwoSameNamedTilesInTheWalkIsUsed) {
  // A second W180N90.DEM, all sea, met before or after the stored one depending on the
  // listing order: the image must follow whichever the walk meets first.
  TempDir other;
  make_dirs(other / "a");
  make_dirs(other / "b");
  ASSERT_EQ(
      symlink((*tiles_ / "north/deep/w180n90.dem").c_str(), (other / "a/W180N90.DEM").c_str()), 0);
  write_file(other / "b/W180N90.DEM", "");
  fs::resize_file(other / "b/W180N90.DEM", 57600000);  // zeros: class 0 everywhere
  Session s;
  std::string found = FindFileRecursive("W180N90.DEM", other.path());
  Type(*s.form->edtDEM, other.path());
  Click(*s.form->RadioGTOPO30);
  s.choose_output(out_ / "two.raw");
  s.make();
  std::vector<uint8_t> image = read_bytes(out_ / "two.raw");
  ASSERT_EQ(image.size(), 16777216u);
  const bool real_first = found == other / "a/W180N90.DEM";
  EXPECT_EQ(image[1024 * 4096 + 3], real_first ? 1 : 0);
}

TEST(Gtopo30BuildErrors, ATileThatCannotBeOpenedEndsTheBuildWithoutWaiting) {
  // A pipe that nobody writes to: opening it for reading must neither wait nor succeed.
  TempDir dir;
  make_dirs(dir / "tiles");
  ASSERT_EQ(mkfifo((dir / "tiles/E020N40.DEM").c_str(), 0644), 0);
  Session s;
  Type(*s.form->edtDEM, dir / "tiles");
  Click(*s.form->RadioGTOPO30);
  s.choose_output(dir / "out.raw");
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].type, forms::TMsgDlgType::mtError);
  EXPECT_NE(s.closing()[0].text.find("E020N40.DEM"), std::string::npos) << s.closing()[0].text;
  EXPECT_FALSE(fs::exists(dir / "out.raw"));
  EXPECT_FALSE(frmProgress->Visible());
}

// One Antarctic tile, W000S60, in a folder of its own, as the session's data folder.
class OneTile : public ::testing::Test {
 protected:
  void SetUp() override {
    make_dirs(dir / "tiles");
    Type(*s.form->edtDEM, dir / "tiles");
    Click(*s.form->RadioGTOPO30);
    s.choose_output(dir / "out.raw");
  }
  std::string tile() const { return dir / "tiles/W000S60.DEM"; }
  // The block of W000S60: rows 2728 to 3068, columns 2046 to 2727.
  std::vector<int> block_classes() {
    std::vector<uint8_t> image = read_bytes(dir / "out.raw");
    std::vector<int> classes;
    if (image.size() != 16777216u) return classes;
    for (int r = 2728; r <= 3068; ++r)
      for (int c = 2046; c <= 2727; ++c)
        classes.push_back(image[static_cast<size_t>(r) * 4096 + c]);
    return classes;
  }

  TempDir dir;
  Session s{1};  // every pump heard
};

TEST_F(OneTile, PixelsPastTheEndOfAShortTileStayEmpty) {
  // One sample of 1000 m (class 65); every later read finds no bytes.
  write_file(tile(), tile_bytes({1000}));
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Completed.");
  std::vector<int> expected(341 * 682, 0);
  expected[0] = 65;  // the one pixel whose sample is there
  EXPECT_EQ(block_classes(), expected);
}

TEST_F(OneTile, TilesThatGiveNoSampleKeepTheEarlierPreview) {
  write_file(dir / "out.raw", "an earlier preview");
  for (int bytes : {0, 1}) {
    SCOPED_TRACE(bytes);
    write_file(tile(), std::string(static_cast<size_t>(bytes), '\x03'));
    s.make();
    ASSERT_EQ(s.closing().size(), 1u);
    EXPECT_EQ(s.closing()[0].type, forms::TMsgDlgType::mtWarning);
    EXPECT_NE(s.closing()[0].text.find("hold no sample"), std::string::npos) << s.closing()[0].text;
    const std::vector<uint8_t> kept = read_bytes(dir / "out.raw");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "an earlier preview");
    s.user.messages.clear();
  }
}

TEST_F(OneTile, ATileThatShrinksOrVanishesWhileSampledCountsAsShort) {
  for (bool vanish : {false, true}) {
    write_flat_tile(tile(), true, 1000);
    long shrunk_at = -1, sampling_from = -1;
    s.user.on_pump = [&](long pump) {
      if (sampling_from < 0 && frmProgress->ProgressBar1->Position() > 90) sampling_from = pump;
      if (shrunk_at < 0 && sampling_from > 0 && pump == sampling_from + 1000) {
        shrunk_at = pump;
        truncate(tile().c_str(), 7200 * GTOPO30_SAMPLE_BYTES * 10);  // ten rows left
        if (vanish) unlink(tile().c_str());
      }
    };
    s.make();
    ASSERT_GT(shrunk_at, 0);
    ASSERT_EQ(s.closing().back().text, "Completed.") << (vanish ? "removed" : "cut short");
    // The block's first row samples file row 0, its second row 10: what was there before the
    // cut and what the ten rows still hold is drawn, the rest stays empty.
    const std::vector<int> classes = block_classes();
    ASSERT_EQ(classes.size(), 341u * 682u);
    EXPECT_EQ(std::vector<int>(classes.begin(), classes.begin() + 682), std::vector<int>(682, 65));
    EXPECT_EQ(std::vector<int>(classes.end() - 682, classes.end()), std::vector<int>(682, 0))
        << (vanish ? "removed" : "cut short");
    for (int v : classes) ASSERT_TRUE(v == 0 || v == 65) << v;
  }
}

TEST_F(OneTile, AbortIsSeenBeforeTheNextPixel) {
  write_file(tile(), tile_bytes({1000}));
  long pressed_at = -1, last_pump = 0, sampling_from = -1;
  s.user.on_pump = [&](long pump) {
    last_pump = pump;
    if (sampling_from < 0 && frmProgress->ProgressBar1->Position() > 90) sampling_from = pump;
    if (pressed_at < 0 && sampling_from > 0 && pump == sampling_from + 1000) {
      pressed_at = pump;
      Click(*frmProgress->Button1);
    }
  };
  s.make();
  ASSERT_GT(pressed_at, 0);
  EXPECT_EQ(s.closing().back().text, "Interrupted.");
  EXPECT_LE(last_pump - pressed_at, 1) << "the tile went on after Abort";
}
