// The GTOPO30 tile reader: which tiles an area asks for, and grids bit for bit equal to the
// sample-by-sample arithmetic.
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "orogena/sources/gtopo30.h"
#include "reference.h"
#include "source_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

// At 120 samples to the degree, 50 degrees of latitude give 6000 rows and 40 degrees of longitude
// give 4800 columns.
const int kFullRows = 6000, kCols = 4800;  // a 40 x 50 degree tile

std::string tile_name(int index) {
  char name[16];
  const Gtopo30Tile &t = gtopo30_tiles[index];
  EXPECT_EQ(gtopo30_tile_name(name, sizeof name, t.west, t.north), 0);
  return name;
}

// Applies tile_outside_area to the table in index order, so the result is also the order in which
// a run is expected to ask for the tiles. The table holds latitudes while the area test takes
// co-latitudes: a tile with north 40 and height 50 spans 50 to 100.
std::vector<std::string> tiles_passing(const ImportContext *ctx) {
  std::vector<std::string> names;
  for (int i = 0; i < GTOPO30_TILE_COUNT; i++) {
    const Gtopo30Tile &t = gtopo30_tiles[i];
    const int north_colat = 90 - t.north;
    if (!tile_outside_area(t.west, t.west + t.width, north_colat, north_colat + t.height, ctx))
      names.push_back(tile_name(i));
  }
  return names;
}

/* ---- Which tiles an area asks for ---------------------------------------------------- */

struct AreaCase {
  const char *what;
  double lon, lat, lon_width, lat_width;
  std::vector<std::string> tiles;  // in reading order
};

TEST(Gtopo30Area, AsksForTheTilesTheWidenedAreaTouches) {
  // The default area runs from 140.37 to 141.37 E, yet the tile ending at 140 E is expected too,
  // because the area is widened before the test. In the last case the south edge is at 41.5 N, 1.5
  // degrees inside band 0, and the widening must not pull in band 1.
  const AreaCase cases[] = {
      {"default area",
       140.87111111111111,
       38.220833333333333,
       1,
       1,
       {"E100N40.DEM", "E140N40.DEM"}},
      {"across 180 degrees", 179.5, 60, 2, 1, {"W180N90.DEM", "E140N90.DEM"}},
      {"the 0 meridian is a W tile", 10, -65, 2, 1, {"W000S60.DEM"}},
      {"exactly band 0", 140.87111111111111, 65.5, 1, 48, {"E100N90.DEM", "E140N90.DEM"}},
  };
  for (const AreaCase &c : cases) {
    // make_context also clears g_host, so the polls and monitor counts below belong to this case
    // alone.
    ContextPtr ctx = make_context();
    set_area(ctx.get(), c.lon, c.lat, c.lon_width, c.lat_width);
    EXPECT_EQ(tiles_passing(ctx.get()), c.tiles) << c.what;

    // The run polls once per passing tile, before looking for it, and steps 33 times.
    ScratchDir empty;
    copy_text(ctx->data_dir, sizeof ctx->data_dir, empty.path().c_str());
    alloc_test_grids(ctx.get());
    EXPECT_EQ(read_gtopo30(ctx.get()), RESULT_OK);
    // Each poll records the context's file_path, so this also pins down that the bare tile name is
    // there by the time of the poll.
    EXPECT_EQ(g_host.polls, c.tiles) << c.what;
    EXPECT_EQ(g_host.monitor_total, 33u);
    EXPECT_EQ(g_host.monitor_steps, 33);
    EXPECT_EQ(g_host.monitor_dones, 1);
    EXPECT_TRUE(g_host.messages.empty()) << "a missing tile is passed over silently";
    EXPECT_EQ(ctx->samples_found, 0);
  }
}

/* ---- Runs over tile folders ---------------------------------------------------------- */

class Gtopo30Run : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = make_context();
    copy_text(ctx_->data_dir, sizeof ctx_->data_dir, dir_.path().c_str());
  }
  // A tile of one value everywhere, rows [first, end) written, the rest holes.
  void constant_tile(const std::string &relative, int16_t value, int first, int end,
                     int cols = kCols, int full = kFullRows) {
    // The sample function makes the seed 0 irrelevant. Holes read back as elevation 0, which
    // counts as a sample, so a reader that strays outside the written rows shows up as a wrong
    // mean.
    write_tile(dir_.path() + relative, 0, cols, first, end, full,
               [value](int, int) { return value; });
  }
  ScratchDir dir_;
  ContextPtr ctx_;
};

TEST_F(Gtopo30Run, DefaultAreaReadsOnlyTheTileItLiesIn) {
  set_area(ctx_.get(), 140.87111111111111, 38.220833333333333, 1, 1);
  alloc_test_grids(ctx_.get());
  // Co-latitudes 51.28 .. 52.28 are rows 153 .. 274 of the band-1 tiles.
  constant_tile("E100N40.DEM", 5000, 140, 290);
  // The western tile ends at 140 E, left of the area's edge at 140.37, so a 5000 landing in a cell
  // would spoil the expected 100. This tile lies in a subfolder, which the search must enter.
  constant_tile("sub/E140N40.DEM", 100, 140, 290);
  EXPECT_EQ(read_gtopo30(ctx_.get()), RESULT_OK);
  for (int c = 0; c < 50; c++) {
    for (int r = 0; r < 50; r++) {
      if (ctx_->grid_count[c][r] > 0) {
        // read_gtopo30 leaves means in grid_sum, not totals, so a cell shows the tile's value
        // however many samples landed in it.
        ASSERT_EQ(ctx_->grid_sum[c][r], 100.0);
      }
    }
  }
  EXPECT_GT(ctx_->grid_count[0][0], 0);
  EXPECT_GT(ctx_->grid_count[49][49], 0);
}

TEST_F(Gtopo30Run, AcrossThe180DegreeMeridianTheFarTileFillsTheEast) {
  set_area(ctx_.get(), 179.5, 60, 2, 1);
  ctx_->grid_cols = 41;
  ctx_->grid_rows = 11;
  alloc_test_grids(ctx_.get());
  // Co-latitudes 29.5 .. 30.5: rows 3540 .. 3660 of band 0.
  constant_tile("W180N90.DEM", 1111, 3500, 3700);
  constant_tile("E140N90.DEM", 2222, 3500, 3700);
  EXPECT_EQ(read_gtopo30(ctx_.get()), RESULT_OK);
  // West edge 178.5, east edge 180.5: 180 is column 30 of 0..40.
  for (int r = 0; r < 11; r++) {
    // Column 30 takes longitudes within 0.025 degrees of 180, where both tiles have samples, so
    // its mean is a mixture and the checks stop at 29 and start again at 31.
    EXPECT_EQ(ctx_->grid_sum[0][r], 2222.0);
    EXPECT_EQ(ctx_->grid_sum[29][r], 2222.0);
    EXPECT_EQ(ctx_->grid_sum[31][r], 1111.0);
    EXPECT_EQ(ctx_->grid_sum[40][r], 1111.0);
  }
}

TEST_F(Gtopo30Run, AntarcticTileWestOfZeroIsRead) {
  set_area(ctx_.get(), 10, -65, 2, 1);
  alloc_test_grids(ctx_.get());
  // Antarctic tiles are 7200 x 3600; co-latitude 154.5 .. 155.5 is rows 540 .. 660.
  constant_tile("W000S60.DEM", 777, 500, 700, 7200, 3600);
  EXPECT_EQ(read_gtopo30(ctx_.get()), RESULT_OK);
  EXPECT_EQ(g_host.polls, std::vector<std::string>{"W000S60.DEM"});
  EXPECT_GT(ctx_->samples_found, 0);
  EXPECT_EQ(ctx_->grid_sum[25][25], 777.0);
}

TEST_F(Gtopo30Run, OnlySamplesOfMinus1000OrMoreCount) {
  struct {
    int16_t value;
    bool counts;
  } cases[] = {{-9999, false}, {-1001, false}, {-1000, true}, {0, true}, {32767, true}};
  for (const auto &c : cases) {
    ContextPtr ctx = make_context();
    set_area(ctx.get(), 160, 30, 0.5, 0.5);
    ctx->grid_cols = 5;
    ctx->grid_rows = 5;
    alloc_test_grids(ctx.get());
    std::string path = dir_.path() + "v" + std::to_string(c.value);
    // Co-latitudes 59.75 .. 60.25: rows 1170 .. 1230.
    write_tile(path, 0, kCols, 1100, 1300, 0, [&](int, int) { return c.value; });
    // read_tile reads from the file already open in the context and leaves closing it to the
    // caller.
    ctx->file = fopen(path.c_str(), "rb");
    read_tile(140, 40, 50, 50, ctx.get());
    fclose(ctx->file);
    // read_tile just accumulates; finish_grids turns the sums into means and fills in
    // samples_found. Columns are 0.125 degrees or 15 samples apart, so cell [2][2] gathers some
    // 225 samples and still has to equal the value.
    finish_grids(ctx.get());
    EXPECT_EQ(ctx->samples_found > 0, c.counts) << c.value;
    if (c.counts) {
      EXPECT_EQ(ctx->grid_sum[2][2], c.value);
    }
  }
}

TEST_F(Gtopo30Run, TruncatedTileKeepsItsCompleteRowsAndTheRunGoesOn) {
  // The area spans 140 E: both band-1 tiles; the western one ends inside the area's rows.
  set_area(ctx_.get(), 140, 38.5, 2, 1);
  ctx_->grid_cols = 30;
  ctx_->grid_rows = 30;
  ctx_->make_texture = 1;
  ctx_->texture_size = 64;
  alloc_test_grids(ctx_.get());
  write_tile(dir_.path() + "E100N40.DEM", 3, kCols, 0, 180);
  // Cut in the middle of row 180: that row is incomplete and adds nothing.
  ASSERT_EQ(truncate((dir_.path() + "E100N40.DEM").c_str(), 180 * kCols * 2 - 7), 0);
  write_tile(dir_.path() + "E140N40.DEM", 4, kCols, 0, 300, kFullRows);

  ContextPtr ref = make_context();
  set_area(ref.get(), 140, 38.5, 2, 1);
  ref->grid_cols = ref->grid_rows = 30;
  ref->make_texture = 1;
  ref->texture_size = 64;
  alloc_test_grids(ref.get());
  EXPECT_EQ(reference_read_tile(dir_.path() + "E100N40.DEM", 100, 40, 50, 50, ref.get()), 1);
  EXPECT_EQ(reference_read_tile(dir_.path() + "E140N40.DEM", 140, 40, 50, 50, ref.get()), 0);
  finish_grids(ref.get());

  g_host = HostLog();
  EXPECT_EQ(read_gtopo30(ctx_.get()), RESULT_OK);
  // Said, or the missing rows would pass for flat sea.
  ASSERT_EQ(g_host.messages.size(), 1u);
  EXPECT_EQ(g_host.messages[0].kind, "warning");
  EXPECT_EQ(g_host.messages[0].line1, "file is cut short");
  EXPECT_EQ(g_host.messages[0].line2, dir_.path() + "E100N40.DEM: it holds 179 of its 6000 rows");
  EXPECT_TRUE(
      grids_identical(ctx_->grid_sum, ctx_->grid_count, ref->grid_sum, ref->grid_count, 30, 30));
  EXPECT_TRUE(
      grids_identical(ctx_->tex_sum, ctx_->tex_count, ref->tex_sum, ref->tex_count, 64, 64));
  EXPECT_EQ(ctx_->samples_found, ref->samples_found);
  // The north-west corner was read; the south-west rows were cut off.
  EXPECT_GT(ctx_->grid_count[0][29], 0);
  EXPECT_EQ(ctx_->grid_count[0][0], 0);
  EXPECT_GT(ctx_->grid_count[29][0], 0);
}

TEST_F(Gtopo30Run, TilesThatAreNotPlainFilesOfTheExactNameAreNotRead) {
  set_area(ctx_.get(), 140.87111111111111, 38.220833333333333, 1, 1);
  alloc_test_grids(ctx_.get());
  constant_tile("lower/e140n40.dem", 100, 140, 290);
  dir_.make_dir("E140N40.DEM");  // a folder where the tile should be
  EXPECT_EQ(read_gtopo30(ctx_.get()), RESULT_OK);
  EXPECT_EQ(ctx_->samples_found, 0);
  EXPECT_TRUE(g_host.messages.empty());
}

#ifndef _WIN32  // pipes, sockets, links to devices and a user whom permissions stop
// A pipe would block the open for ever; a socket or a device is no tile either. Each is named
// with what it is, and passed over.
TEST_F(Gtopo30Run, TileThatIsNoPlainFileIsToldAndPassedOverWithoutWaiting) {
  const std::string tile = dir_.path() + "E140N40.DEM";
  const struct {
    const char *what;
    std::function<bool()> make;
  } kinds[] = {
      {"a pipe", [&] { return mkfifo(tile.c_str(), 0644) == 0; }},
      {"a device", [&] { return symlink("/dev/zero", tile.c_str()) == 0; }},
      {"a socket",
       [&] {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (fd < 0 || tile.size() >= sizeof address.sun_path) return false;
         std::memcpy(address.sun_path, tile.c_str(), tile.size() + 1);
         const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
         close(fd);
         return bound;
       }},
  };
  for (const auto &kind : kinds) {
    SCOPED_TRACE(kind.what);
    unlink(tile.c_str());
    ASSERT_TRUE(kind.make());
    ContextPtr ctx = make_context();
    copy_text(ctx->data_dir, sizeof ctx->data_dir, dir_.path().c_str());
    set_area(ctx.get(), 140.87111111111111, 38.220833333333333, 1, 1);
    alloc_test_grids(ctx.get());
    g_host = HostLog();
    EXPECT_EQ(read_gtopo30(ctx.get()), RESULT_OK);
    ASSERT_EQ(g_host.messages.size(), 1u);
    EXPECT_EQ(g_host.messages[0].line1, "file not found");
    EXPECT_EQ(g_host.messages[0].line2, tile + ": not a regular file (a pipe, device or folder)");
    EXPECT_EQ(ctx->samples_found, 0);
  }
}

TEST_F(Gtopo30Run, UnreadableTileIsToldAndPassedOver) {
  set_area(ctx_.get(), 140.87111111111111, 38.220833333333333, 1, 1);
  alloc_test_grids(ctx_.get());
  constant_tile("E140N40.DEM", 100, 140, 290);
  ASSERT_EQ(chmod((dir_.path() + "E140N40.DEM").c_str(), 0), 0);
  const bool ran = test_support::run_unprivileged(
      [&] {
        EXPECT_EQ(read_gtopo30(ctx_.get()), RESULT_OK);
        ASSERT_EQ(g_host.messages.size(), 1u);
        EXPECT_EQ(g_host.messages[0].kind, "info");
        EXPECT_EQ(g_host.messages[0].line1, "file not found");
        EXPECT_EQ(g_host.messages[0].line2, dir_.path() + "E140N40.DEM: Permission denied");
        EXPECT_EQ(ctx_->samples_found, 0);
      },
      dir_.path() + "E140N40.DEM");
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
}
#endif

TEST_F(Gtopo30Run, AbortIsPolledBeforeEachPassingTile) {
  set_area(ctx_.get(), 140, 38.5, 2, 1);
  alloc_test_grids(ctx_.get());
  constant_tile("E100N40.DEM", 100, 100, 300);
  g_host.escape_held = true;
  g_host.panel_result = 0;  // Cancel in the cancel panel: go on
  EXPECT_EQ(read_gtopo30(ctx_.get()), RESULT_OK);
  EXPECT_EQ(g_host.polls.size(), 2u);
  EXPECT_GT(ctx_->samples_found, 0);

  ContextPtr ctx = make_context();
  copy_text(ctx->data_dir, sizeof ctx->data_dir, dir_.path().c_str());
  set_area(ctx.get(), 140, 38.5, 2, 1);
  alloc_test_grids(ctx.get());
  // make_context has replaced g_host, so the held Escape has to be set again.
  g_host.escape_held = true;
  g_host.panel_result = 1;  // OK: abort
  EXPECT_EQ(read_gtopo30(ctx.get()), RESULT_CANCELLED);
  EXPECT_EQ(g_host.polls, std::vector<std::string>{"E100N40.DEM"});
  EXPECT_EQ(g_host.monitor_dones, 1);
  EXPECT_EQ(ctx->grid_count[0][0], 0);
}

/* ---- Bit for bit against the sample-by-sample arithmetic ------------------------------- */

struct ExactCase {
  const char *what;
  double lon, lat, lon_width, lat_width;
  int cols, rows, texture;                                   // texture 0: off
  // tile_north is a co-latitude, as read_tile takes it: 140 and 50 stand for the tile E140N40. A
  // full_rows of 0 leaves the file ending at end_row, so read_tile must answer RESULT_CANT_READ.
  int tile_west, tile_north, first_row, end_row, full_rows;  // the file written
  int cut = 0;                                               // bytes then taken off its end
};

// GoogleTest finds this by its name and prints the case through it instead of dumping the struct's
// bytes.
void PrintTo(const ExactCase &c, std::ostream *os) {
  *os << c.what;
}

class Gtopo30Exact : public ::testing::TestWithParam<ExactCase> {};

TEST_P(Gtopo30Exact, GridsEqualTheReferenceBitForBit) {
  const ExactCase &c = GetParam();
  ScratchDir dir;
  const int width = c.tile_north == 150 ? 60 : 40, height = c.tile_north == 150 ? 30 : 50;
  const std::string path = dir.path() + "tile.DEM";
  write_tile(path, 7, width * 120, c.first_row, c.end_row, c.full_rows);
  // A row is width * 120 samples of two bytes, hence width * 240. In the case cut by 100 bytes,
  // row 109 loses its last 50 samples, near 180 E, while those at the area's 140.95 to 141.65 E
  // are still there. The row must add nothing all the same.
  if (c.cut > 0) {
    ASSERT_EQ(truncate(path.c_str(), (off_t)c.end_row * width * 240 - c.cut), 0);
  }

  ContextPtr ref = make_context(), fast = make_context();
  for (ImportContext *ctx : {ref.get(), fast.get()}) {
    set_area(ctx, c.lon, c.lat, c.lon_width, c.lat_width);
    alloc_test_grids(ctx, c.cols, c.rows, c.texture);
    // Something already in the grids, as a tile read before leaves it.
    ctx->grid_sum[0][0] = 12345;
    ctx->grid_count[0][0] = 3;
  }
  // The sample-by-sample reading answers 1 for a file that ends early.
  int short_file = reference_read_tile(path, c.tile_west, width, c.tile_north, height, ref.get());
  fast->file = fopen(path.c_str(), "rb");
  ASSERT_NE(fast->file, nullptr);
  EXPECT_EQ(read_tile(c.tile_west, width, c.tile_north, height, fast.get()),
            short_file ? RESULT_CANT_READ : RESULT_OK);
  fclose(fast->file);
  // The grids are compared before finishing and again after it. The samples are whole numbers, so
  // these raw sums are exact in whatever order they are added, and a difference here means a
  // sample was lost, repeated or put in another cell.
  EXPECT_TRUE(grids_identical(fast->grid_sum, fast->grid_count, ref->grid_sum, ref->grid_count,
                              c.cols, c.rows));
  if (c.texture > 0) {
    EXPECT_TRUE(grids_identical(fast->tex_sum, fast->tex_count, ref->tex_sum, ref->tex_count,
                                c.texture, c.texture));
  }
  finish_grids(ref.get());
  finish_grids(fast.get());
  EXPECT_TRUE(grids_identical(fast->grid_sum, fast->grid_count, ref->grid_sum, ref->grid_count,
                              c.cols, c.rows));
  // Three counts were planted above, so more than 3 shows that the tile itself landed samples and
  // the comparison was not between untouched grids.
  EXPECT_GT(ref->samples_found, 3);
}

// In the whole-turn case 50 columns stand 360 / 49 = 7.35 degrees apart, and column 0 also takes
// what falls less than 1.5 steps west of the edge. Samples east of about 169 E therefore land in
// their own column and, 360 degrees lower, in column 0. The reversed case has its west edge at
// 141.75 and its east edge at 140.25, so the divisor is negative.
INSTANTIATE_TEST_SUITE_P(
    Areas, Gtopo30Exact,
    ::testing::Values(
        ExactCase{"default area, texture", 140.87111111111111, 38.220833333333333, 1, 1, 50, 50,
                  1024, 140, 50, 100, 320, kFullRows},
        ExactCase{"finer grid than the samples", 141.3, 39.1, 0.7, 0.4, 120, 70, 0, 140, 50, 0, 300,
                  kFullRows},
        ExactCase{"file cut inside a row, east of the area's columns", 141.3, 39.1, 0.7, 0.4, 40,
                  30, 64, 140, 50, 0, 110, 0, 100},
        ExactCase{"whole tile width, file cut inside the area", 160, 38, 40, 2, 64, 40, 512, 140,
                  50, 0, 200, 0},
        ExactCase{"180 degree shift, texture", 179.5, 60, 2, 1, 41, 11, 300, -180, 0, 3400, 3800,
                  0},
        ExactCase{"far side of 180 degrees", -179.6, 60, 2, 1, 41, 11, 300, 140, 0, 3400, 3800, 0},
        ExactCase{"a whole turn wide: samples land more than once", 0, 38.5, 360, 1, 50, 12, 128,
                  140, 50, 0, 400, 0},
        ExactCase{"reversed edges", 141, 38.5, -1.5, -1, 30, 20, 0, 140, 50, 0, 400, 0},
        ExactCase{"Antarctic tile", 10, -65, 2, 1, 33, 17, 200, 0, 150, 400, 800, 3600}),
    [](const ::testing::TestParamInfo<ExactCase> &info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and underscores. The cast is needed because
      // isalnum is undefined for a negative char.
      for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(Gtopo30Tile, NoFileNoGridOrNoSuchTileCannotBeRead) {
  struct {
    const char *what;
    bool file, grid;
    int width, height;
  } cases[] = {
      {"no file", false, true, 40, 50},
      {"no grid", true, false, 40, 50},
      {"no width", true, true, 0, 50},
      {"rows wider than any tile", true, true, 61, 30},
      {"more rows than any tile", true, true, 40, 61},
  };
  for (const auto &c : cases) {
    ContextPtr ctx = make_context();
    set_area(ctx.get(), 150, 30, 1, 1);
    if (c.grid) alloc_test_grids(ctx.get());
    // /dev/zero never ends, so a refusal cannot come from running out of data; it has to come from
    // the checks on the arguments and the context.
    if (c.file) ctx->file = fopen("/dev/zero", "rb");
    EXPECT_EQ(read_tile(140, c.width, 50, c.height, ctx.get()), RESULT_CANT_READ) << c.what;
    if (ctx->file != nullptr) fclose(ctx->file);
    ctx->file = nullptr;
  }
}

TEST(Gtopo30Stream, ADeviceIsReadAsAStreamFromTheStart) {
  // A tile that is a device, not a plain file: read row after row, to its end.
  ContextPtr ref = make_context(), fast = make_context();
  for (ImportContext *ctx : {ref.get(), fast.get()}) {
    set_area(ctx, 150, 30, 1, 1);
    alloc_test_grids(ctx);
  }
  EXPECT_EQ(reference_read_tile("/dev/zero", 140, 40, 50, 50, ref.get()), 0);
  fast->file = fopen("/dev/zero", "rb");
  ASSERT_NE(fast->file, nullptr);
  EXPECT_EQ(read_tile(140, 40, 50, 50, fast.get()), RESULT_OK);
  fclose(fast->file);
  // Every sample read is 0, so the sums stay 0 wherever samples land, and it is the counts that
  // show a lost or misplaced one.
  EXPECT_TRUE(
      grids_identical(fast->grid_sum, fast->grid_count, ref->grid_sum, ref->grid_count, 50, 50));
  EXPECT_GT(fast->grid_count[10][10], 0);
}

}  // namespace
