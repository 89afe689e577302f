// Grids with no column, no row or a texture of no pixel (the caps make them from an area
// narrower than one source sample): both readers add nothing to them, and a run over such a
// grid sees no samples, so it ends with "No data !!".
#include <string>

#include "orogena/sources/grid_index.h"
#include "orogena/sources/gsi_mem.h"
#include "source_fixture.h"

namespace {

TEST(GridIndex, NothingLandsInAnEmptyGrid) {
  struct {
    double scaled;
    int32_t size, index;
  } cases[] = {{-0.5, 0, -1}, {0.0, 0, -1},  {-0.999, 0, -1}, {-0.5, 1, 0},  {0.999, 1, 0},
               {1.0, 1, -1},  {-1.0, 1, -1}, {5.5, 6, 5},     {-0.5, -3, -1}};
  for (const auto &c : cases)
    EXPECT_EQ(index_in(c.scaled, c.size), c.index) << c.scaled << " in " << c.size;
}

struct EmptyCase {
  const char *what;
  int cols, rows, texture;
};

class EmptyGrid : public ::testing::TestWithParam<EmptyCase> {
 protected:
  // A grid allocated as a run allocates it, texture on even at size 0.
  void alloc(ImportContext *ctx) {
    const EmptyCase &c = GetParam();
    ctx->grid_cols = c.cols;
    ctx->grid_rows = c.rows;
    ctx->make_texture = 1;
    ctx->texture_size = c.texture;
    ASSERT_EQ(alloc_grids(ctx), RESULT_OK);
  }
  void expect_no_samples_unless_grid(ImportContext *ctx) {
    const EmptyCase &c = GetParam();
    EXPECT_TRUE(g_host.messages.empty());
    if (c.cols == 0 || c.rows == 0)
      EXPECT_EQ(ctx->samples_found, 0);
    else
      EXPECT_GT(ctx->samples_found, 0);
  }
  ScratchDir dir_;
};

TEST_P(EmptyGrid, GsiMeshesAddNothing) {
  ContextPtr ctx = make_context();
  copy_text(ctx->data_dir, sizeof ctx->data_dir, dir_.path().c_str());
  char name[32];
  ASSERT_EQ(gsi_mesh_file_name(name, sizeof name, 1121, 458), 0);
  dir_.write_file(name, MemFile().build());
  set_area(ctx.get(), 140.2, 38.21, 0.02, 0.015);
  alloc(ctx.get());
  EXPECT_EQ(read_gsi_mem(ctx.get()), RESULT_OK);
  expect_no_samples_unless_grid(ctx.get());
}

TEST_P(EmptyGrid, Gtopo30TilesAddNothing) {
  ContextPtr ctx = make_context();
  copy_text(ctx->data_dir, sizeof ctx->data_dir, dir_.path().c_str());
  write_tile(dir_.path() + "E140N40.DEM", 1, 4800, 140, 290, 6000);
  set_area(ctx.get(), 140.87, 38.22, 0.2, 0.2);
  alloc(ctx.get());
  EXPECT_EQ(read_gtopo30(ctx.get()), RESULT_OK);
  expect_no_samples_unless_grid(ctx.get());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EmptyGrid,
    ::testing::Values(EmptyCase{"no_column", 0, 4, 4}, EmptyCase{"no_row", 4, 0, 4},
                      EmptyCase{"no_texture_pixel", 4, 4, 0}, EmptyCase{"nothing", 0, 0, 0}),
    [](const ::testing::TestParamInfo<EmptyCase> &info) { return std::string(info.param.what); });

}  // namespace
