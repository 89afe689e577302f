// The GSI 50 m mesh reader: the meshes an area visits, the decoding of mesh files and its
// messages, and grids bit for bit equal to the sample-by-sample arithmetic.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "orogena/sources/gsi_mem.h"
#include "reference.h"
#include "source_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

const double kDefaultLon = 140.87111111111111, kDefaultLat = 38.220833333333333;

// A context reading meshes from data_dir over the area, its grids allocated.
ContextPtr context_in(const std::string &data_dir, double lon = kDefaultLon,
                      double lat = kDefaultLat, double lon_width = 1, double lat_width = 1) {
  ContextPtr ctx = make_context();
  copy_text(ctx->data_dir, sizeof ctx->data_dir, data_dir.c_str());
  set_area(ctx.get(), lon, lat, lon_width, lat_width);
  alloc_test_grids(ctx.get());
  return ctx;
}

TEST(GsiMeshes, DefaultAreaVisits140MeshesFrom564042) {
  ScratchDir empty;
  ContextPtr ctx = context_in(empty.path());
  EXPECT_EQ(read_gsi_mem(ctx.get()), RESULT_OK);
  // The far edges fall in x = 1130 and y = 464, and the reader goes one mesh further each way: 10
  // columns of 14 meshes make 140 polls.
  ASSERT_EQ(g_host.polls.size(), 140u) << "x 1122..1131, y 452..465";
  // Each poll comes before its mesh's name is written: the names asked for are what the
  // later polls saw, and the last one is left in file_path.
  std::vector<std::string> names(g_host.polls.begin() + 1, g_host.polls.end());
  names.push_back(ctx->file_path);
  // The name is built from y / 8, the last two digits of x / 8, y % 8 and x % 8: 452 gives 56 and
  // 4, 1122 gives 140 and 2, hence 56 40 4 2.
  EXPECT_EQ(names[0], "564042.MEM");
  EXPECT_EQ(names[1], "564052.MEM") << "y runs inside x";
  EXPECT_EQ(names[14], "564043.MEM");
  EXPECT_EQ(names[139], "584113.MEM");
  // Progress is counted in columns of x, not in meshes, so 140 meshes make only 10 steps.
  EXPECT_EQ(g_host.monitor_total, 10u);
  EXPECT_EQ(g_host.monitor_steps, 10);
  EXPECT_EQ(g_host.monitor_dones, 1);
  EXPECT_TRUE(g_host.messages.empty());
  EXPECT_EQ(ctx->samples_found, 0);
}

TEST(GsiMeshes, AnAreaEndingOnAMeshEdgeStillVisitsTheMeshBeyond) {
  ScratchDir empty;
  // 140.0 .. 140.125 E, 38.0 .. 38.25 N: whole meshes 1120 and 456..458.
  ContextPtr ctx = context_in(empty.path(), 140.0625, 38.125, 0.125, 0.25);
  // All the edges are exact binary fractions, so no rounding decides the outcome: 140.125 * 8 is
  // exactly 1121 and 38.25 * 12 exactly 459, and one more mesh is visited beyond each.
  EXPECT_EQ(read_gsi_mem(ctx.get()), RESULT_OK);
  EXPECT_EQ(g_host.monitor_total, 3u) << "x 1120, 1121 and 1122";
  EXPECT_EQ(g_host.polls.size(), 3u * 5u) << "y 456 .. 460";
}

TEST(GsiMeshes, AbortIsPolledBeforeEveryMesh) {
  ScratchDir empty;
  ContextPtr ctx = context_in(empty.path());
  g_host.escape_held = true;
  g_host.panel_result = 1;
  EXPECT_EQ(read_gsi_mem(ctx.get()), RESULT_CANCELLED);
  EXPECT_EQ(g_host.polls.size(), 1u);
  // A cancelled run still has to close the monitor, although no column was completed.
  EXPECT_EQ(g_host.monitor_dones, 1);
  EXPECT_EQ(g_host.monitor_steps, 0);
}

/* ---- Decoding ------------------------------------------------------------------------ */

TEST(GsiDecode, FieldsReadAsTextToInteger) {
  // Leading white space is skipped, one sign may follow, and digits are taken up to the first
  // other character. No digits at that point means 0, which is why "- 5  " is 0 while " -5  " is
  // -5.
  struct {
    const char *text;
    int32_t value;
  } cases[] = {{"  123", 123}, {"-9999", -9999}, {"    0", 0},  {"     ", 0},
               {"12a45", 12},  {"+0012", 12},    {" -5  ", -5}, {"\t\r 7", 7},
               {"abcde", 0},   {"- 5  ", 0},     {"--5  ", 0},  {"00042", 42}};
  for (const auto &c : cases) EXPECT_EQ(parse_number_field(c.text, 5), c.value) << c.text;
  // The literal is split because "\045" in one piece would be read as a single octal escape,
  // leaving no zero byte to test.
  EXPECT_EQ(parse_number_field("12\0"
                               "45",
                               5),
            12)
      << "a zero byte ends the field";
  EXPECT_EQ(parse_number_field("999999999999999", 15), INT32_MAX) << "held, not overflowed";

  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  fputs("  42abc", f);
  // C requires a repositioning between writing and reading the same stream. The 7 characters then
  // serve one field of 4 and leave 3, too few for the field of 5.
  rewind(f);
  int32_t v = -1;
  EXPECT_EQ(read_number_field(&v, 4, f), RESULT_OK);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(read_number_field(&v, 5, f), RESULT_CANT_READ) << "only 3 characters left";
  fclose(f);
}

// Offers two ways in: load() decodes one file directly, without the directory search, and
// read_gsi_mem(ctx_.get()) makes a whole run over the default area, whose first mesh is the file
// written here.
class GsiFile : public ::testing::Test {
 protected:
  void SetUp() override { ctx_ = context_in(dir_.path()); }
  // Writes the text as 564042.MEM and decodes it: load_mem_file's result.
  int load(const std::string &text) {
    path_ = dir_.write_file("data/564042.MEM", text);
    copy_text(ctx_->file_path, sizeof ctx_->file_path, path_.c_str());
    // Cases run in a loop on the same fixture, so messages of an earlier case must not be counted
    // for this one.
    g_host.messages.clear();
    return load_mem_file(ctx_.get());
  }
  // Rows (from the south) that hold data after decoding.
  std::vector<int> filled_rows() const {
    std::vector<int> rows;
    // mem_elev is indexed by column from the west, then row from the south, and -1 marks a cell
    // without data. One filled cell is enough to list a row, and the break keeps it from being
    // listed twice.
    for (int j = 0; j < GSI_MESH_SIZE; j++)
      for (int k = 0; k < GSI_MESH_SIZE; k++)
        if (ctx_->mem_elev[k][j] != -1) {
          rows.push_back(j);
          break;
        }
    return rows;
  }
  ScratchDir dir_;
  ContextPtr ctx_;
  std::string path_;
};

TEST_F(GsiFile, RecordsAreReadFromTheNorthUntilTheCountOrTheFirstZeroFlag) {
  // Record n fills row 200 - n, so 150 records fill rows 199 down to 50, and flags 1, 1, 0 fill
  // 199 and 198 whatever flags follow. The context is reused, so rows left over from the case
  // before would show up as failures.
  struct {
    const char *what;
    int count;
    std::string flags;
    int first_row, rows;  // filled rows: first_row .. first_row + rows - 1
  } cases[] = {
      {"all 200", 200, std::string(200, '1'), 0, 200},
      {"150 announced", 150, std::string(200, '1'), 50, 150},
      {"flags 1, 1, 0, 1...", 200, "110" + std::string(197, '1'), 198, 2},
      {"a letter flag reads 0", 200, "1x" + std::string(198, '1'), 199, 1},
      {"none announced", 0, std::string(200, '1'), 0, 0},
      {"a negative count", -5, std::string(200, '1'), 0, 0},
      {"more than the buffer holds", 999, std::string(200, '1'), 0, 200},
  };
  for (const auto &c : cases) {
    MemFile file;
    file.record_count = c.count;
    file.flags = c.flags;
    ASSERT_EQ(load(file.build()), 0) << c.what;
    EXPECT_TRUE(g_host.messages.empty()) << c.what;
    std::vector<int> want;
    for (int j = c.first_row; j < c.first_row + c.rows; j++) want.push_back(j);
    EXPECT_EQ(filled_rows(), want) << c.what;
    // Record 1 is the northmost row; its first field is the west end.
    if (c.rows > 0) {
      EXPECT_EQ(ctx_->mem_elev[0][199], mem_value(1, 0, 0)) << c.what;
    }
  }
  EXPECT_EQ(ctx_->mem_elev[199][0], mem_value(1, 199, 199)) << "the last case read all 200";
}

TEST_F(GsiFile, EveryKindOfDamageShowsItsMessageAndAddsNothing) {
  const std::string good = MemFile().build();
  auto cut = [&](size_t n) { return good.substr(0, n); };
  auto with = [&](size_t at, const std::string &s) {
    std::string t = good;
    t.replace(at, s.size(), s);
    return t;
  };
  const size_t rec = GSI_MESH_RECORD_SIZE;
  std::string one_short = good;
  one_short.erase(rec * 5 + 500, 1);  // record 5 one character short
  std::mt19937 random(42);
  std::string garbage(good.size(), '\0');
  for (char &ch : garbage) ch = static_cast<char>(random());

  struct {
    const char *what;
    std::string text;
    const char *message;
    const char *record;
  } cases[] = {
      {"empty file", "", "This file is not map data", "header"},
      {"short header", cut(500), "This file is not map data", "header"},
      {"ends inside the 84 passed over", cut(100), "This file is not map data", "header"},
      {"ends inside the last 584 passed over", cut(700), "This file is not map data", "header"},
      {"header ends before its CR LF", cut(1010), "This file is not map data", "header"},
      {"header without CR LF", with(1009, "  "), "not match format", "header"},
      {"header with LF CR", with(1009, "\n\r"), "not match format", "header"},
      {"record numbered 3 where 2 is expected", with(rec * 2 + 6, "  3"), "missmatch map data",
       "record 2:"},
      {"letters in the record number", with(rec + 6, "A01"), "missmatch map data", "record 1:"},
      {"record without CR LF", with(rec * 3 + 1009, "xx"), "not match format", "record 3 "},
      {"a record one character short", one_short, "not match format", "record 5 "},
      {"last record one character short", cut(good.size() - 1), "missmatch map data",
       "record 200: the file ends after 199 of its 200 records"},
      {"ends inside a record number", cut(rec * 7 + 8), "missmatch map data",
       "record 7: the file ends after 6"},
      {"binary garbage", garbage, "not match format", "header"},
      {"binary garbage after a good header", good.substr(0, rec) + garbage, "missmatch map data",
       "record 1:"},
  };
  for (const auto &c : cases) {
    dir_.write_file("data/564042.MEM", c.text);
    g_host = HostLog();
    ContextPtr ctx = context_in(dir_.path());
    EXPECT_EQ(read_gsi_mem(ctx.get()), RESULT_OK) << c.what;
    ASSERT_EQ(g_host.messages.size(), 1u) << c.what;
    EXPECT_EQ(g_host.messages[0].kind, "error") << c.what;
    EXPECT_EQ(g_host.messages[0].line1, c.message) << c.what;
    // The second line names the file and the record, so that one of a hundred can be found.
    const std::string &line2 = g_host.messages[0].line2;
    EXPECT_EQ(line2.rfind(dir_.path() + "data/564042.MEM: ", 0), 0u) << line2;
    EXPECT_NE(line2.find(c.record), std::string::npos) << c.what << ": " << line2;
    EXPECT_EQ(ctx->samples_found, 0) << c.what;
  }
}

TEST_F(GsiFile, ValueFieldsBelowZeroAddNothingAndBlanksAddZero) {
  struct {
    const char *field;
    bool counts;
  } cases[] = {
      {"-9999", false}, {"   -1", false}, {"    0", true}, {"     ", true}, {"xxxxx", true}};
  for (const auto &c : cases) {
    MemFile file;
    file.field = [&](int, int) { return std::string(c.field); };
    dir_.write_file("data/564042.MEM", file.build());
    ContextPtr ctx = context_in(dir_.path());
    EXPECT_EQ(read_gsi_mem(ctx.get()), RESULT_OK);
    EXPECT_TRUE(g_host.messages.empty()) << c.field;
    EXPECT_EQ(ctx->samples_found > 0, c.counts) << c.field;
    // The sums are 0 in every case, since a counted zero adds nothing to them. Only samples_found
    // tells a zero elevation from a field that was passed over.
    for (int col = 0; col < 50; col++)
      for (int row = 0; row < 50; row++) ASSERT_EQ(ctx->grid_sum[col][row], 0.0) << c.field;
  }
}

// Passed over as ever, but each with a warning of its own: a silent skip makes a wrong mesh
// look right.
TEST_F(GsiFile, PipeIsPassedOverWithAWarningWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_.path() + "564042.MEM").c_str(), 0644), 0);
  EXPECT_EQ(read_gsi_mem(ctx_.get()), RESULT_OK);
  ASSERT_EQ(g_host.messages.size(), 1u);
  EXPECT_EQ(g_host.messages[0].kind, "warning");
  EXPECT_EQ(g_host.messages[0].line1, "mesh file skipped");
  EXPECT_EQ(g_host.messages[0].line2,
            dir_.path() + "564042.MEM: not a regular file (a pipe, device or folder)");
  EXPECT_EQ(ctx_->samples_found, 0);
}

TEST_F(GsiFile, UnopenableFileIsPassedOverWithAWarning) {
  dir_.write_file("564042.MEM", MemFile().build());
  ASSERT_EQ(chmod((dir_.path() + "564042.MEM").c_str(), 0), 0);
  const bool ran = test_support::run_unprivileged(
      [&] {
        EXPECT_EQ(read_gsi_mem(ctx_.get()), RESULT_OK);
        ASSERT_EQ(g_host.messages.size(), 1u);
        EXPECT_EQ(g_host.messages[0].kind, "warning");
        EXPECT_EQ(g_host.messages[0].line2, dir_.path() + "564042.MEM: Permission denied");
        EXPECT_EQ(ctx_->samples_found, 0);
      },
      dir_.path() + "564042.MEM");
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
}

/* ---- Bit for bit against the sample-by-sample arithmetic ------------------------------- */

struct GsiCase {
  const char *what;
  double lon, lat, lon_width, lat_width;
  // texture is the side of the square texture grid in pixels; 0 leaves the texture out of the
  // comparison.
  int cols, rows, texture;
};

void PrintTo(const GsiCase &c, std::ostream *os) {
  *os << c.what;
}

class GsiExact : public ::testing::TestWithParam<GsiCase> {};

TEST_P(GsiExact, GridsEqualTheReferenceBitForBit) {
  const GsiCase &c = GetParam();
  ScratchDir dir;
  // Four meshes around 140.25 E, 38.25 N, one with a row cut short by its flags.
  struct Mesh {
    // The four meshes meet at one corner, 1122 / 8 = 140.25 E and 459 / 12 = 38.25 N. Their order
    // matters: floating-point sums depend on the order of addition, so the reference must add the
    // meshes in the order the reader visits them.
    int x, y, seed;
    std::string flags;
  } meshes[] = {// in the reader's order: x outside, y inside
                {1121, 458, 1, std::string(200, '1')},
                {1121, 459, 3, std::string(120, '1') + "0" + std::string(79, '1')},
                {1122, 458, 2, std::string(200, '1')},
                {1122, 459, 4, std::string(200, '1')}};
  ContextPtr ref = make_context(), fast = make_context();
  for (ImportContext *ctx : {ref.get(), fast.get()}) {
    set_area(ctx, c.lon, c.lat, c.lon_width, c.lat_width);
    alloc_test_grids(ctx, c.cols, c.rows, c.texture);
  }
  // Only the reader's context gets the data directory; the reference context never touches the
  // files.
  copy_text(fast->data_dir, sizeof fast->data_dir, dir.path().c_str());
  for (const Mesh &m : meshes) {
    MemFile file;
    file.seed = m.seed;
    file.flags = m.flags;
    char name[32];
    ASSERT_EQ(gsi_mesh_file_name(name, sizeof name, m.x, m.y), 0);
    // Each mesh goes into a folder of its own, d1 to d4, so the run also depends on the search
    // below the data directory.
    dir.write_file(std::string("d") + std::to_string(m.seed) + "/" + name, file.build());
    // The reference decodes from what was written, not through the reader.
    memset(ref->mem_elev, 0xff, sizeof ref->mem_elev);
    // Filling stops at the first zero flag, and the 0xff bytes leave all other cells at -1. For
    // the mesh with 120 ones, rows 199 down to 80 are filled and 0 to 79 stay without data.
    for (int a = 0; a < 200 && m.flags[a] != '0'; a++)
      for (int i = 0; i < 200; i++) ref->mem_elev[i][199 - a] = mem_value(m.seed, a, i);
    reference_accumulate_mem(ref.get(), m.x, m.y);
  }
  // Called once, after the last mesh has been added, to bring the reference to the state in which
  // read_gsi_mem leaves its own grids.
  finish_grids(ref.get());
  EXPECT_EQ(read_gsi_mem(fast.get()), RESULT_OK);
  EXPECT_TRUE(g_host.messages.empty());
  EXPECT_TRUE(grids_identical(fast->grid_sum, fast->grid_count, ref->grid_sum, ref->grid_count,
                              c.cols, c.rows));
  if (c.texture > 0) {
    EXPECT_TRUE(grids_identical(fast->tex_sum, fast->tex_count, ref->tex_sum, ref->tex_count,
                                c.texture, c.texture));
  }
  EXPECT_EQ(fast->samples_found, ref->samples_found);
  // Two empty grids would also be identical, so the comparison means something only if samples
  // were found.
  EXPECT_GT(fast->samples_found, 0);
}

// The areas vary how samples fall into cells. In finer_than_the_samples a column is 0.02 / 200 =
// 0.0001 degrees wide against a sample spacing of 0.125 / 200 = 0.000625, so many cells receive no
// sample; in one_cell_per_axis a single cell receives them all.
INSTANTIATE_TEST_SUITE_P(
    Areas, GsiExact,
    ::testing::Values(GsiCase{"around_four_meshes", 140.25, 38.25, 0.25, 0.2, 50, 50, 0},
                      GsiCase{"texture_on", 140.25, 38.25, 0.25, 0.2, 37, 29, 300},
                      GsiCase{"finer_than_the_samples", 140.2, 38.24, 0.02, 0.015, 200, 180, 64},
                      GsiCase{"edges_cut_through_meshes", 140.19, 38.27, 0.11, 0.07, 64, 48, 128},
                      GsiCase{"one_cell_per_axis", 140.25, 38.25, 0.25, 0.2, 1, 1, 1}),
    [](const ::testing::TestParamInfo<GsiCase> &info) { return std::string(info.param.what); });

}  // namespace
