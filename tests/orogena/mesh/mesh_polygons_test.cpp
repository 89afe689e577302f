// build_mesh's polygon passes: quads, triangles and their diagonals, surfaces, the abort key.
#include <gtest/gtest.h>

#include "orogena/mesh/mesh_build.h"
#include "tests/orogena/mesh/mesh_run.h"

namespace {

using Corners = std::vector<int>;

// The polygons as corner lists of grid positions, (c, r) written as c * 10 + r.
std::vector<Corners> as_positions(const MeshRun &run) {
  std::vector<Corners> out;
  int rows = run.ctx->grid_rows;
  // Points are made column by column; with missing points the index is not c * rows + r, so
  // positions are recovered from the recorded coordinates' order instead.
  std::vector<int> position;
  for (int c = 0; c < run.ctx->grid_cols; c++)
    for (int r = 0; r < rows; r++)
      if (run.ctx->grid_count[c][r] > 0 || run.ctx->make_sea_polygon)
        position.push_back(c * 10 + r);
  for (const test_host::EditRecord::Poly &p : run.edit.polys) {
    Corners corners;
    for (int i : p.corners) corners.push_back(position.at(i));
    out.push_back(corners);
  }
  return out;
}

std::vector<std::string> surfaces(const MeshRun &run) {
  std::vector<std::string> out;
  for (const test_host::EditRecord::Poly &p : run.edit.polys)
    out.push_back(p.named ? p.surface : "(null)");
  return out;
}

}  // namespace

TEST(MeshPolygons, DefaultGridCounts) {
  for (int triangulate : {1, 0}) {
    MeshRun run(50, 50);
    run.ctx->triangulate = triangulate;
    ASSERT_EQ(run.build(), RESULT_OK);
    EXPECT_EQ(run.edit.points.size(), 2500u);
    EXPECT_EQ(run.edit.polys.size(), triangulate ? 4802u : 2401u);
    for (const test_host::EditRecord::Poly &p : run.edit.polys) {
      EXPECT_EQ(p.corners.size(), triangulate ? 3u : 4u);
      EXPECT_EQ(p.surface, "land");
    }
  }
}

TEST(MeshPolygons, QuadsTakeTheCellOrder) {
  MeshRun run(3, 2);
  run.ctx->triangulate = 0;
  ASSERT_EQ(run.build(), RESULT_OK);
  EXPECT_EQ(as_positions(run), (std::vector<Corners>{{0, 1, 11, 10}, {10, 11, 21, 20}}));
}

TEST(MeshPolygons, DiagonalRules) {
  LWPntID p = reinterpret_cast<LWPntID>(1);
  struct Case {
    const char *name;
    bool present[4];
    double means[4];
    int diagonal;
  } cases[] = {
      {"flat", {1, 1, 1, 1}, {5, 5, 5, 5}, DIAGONAL_1_3},
      {"corner 0 highest", {1, 1, 1, 1}, {9, 1, 2, 3}, DIAGONAL_1_3},
      {"corner 1 highest", {1, 1, 1, 1}, {1, 9, 2, 3}, DIAGONAL_0_2},
      {"corner 2 highest", {1, 1, 1, 1}, {1, 2, 9, 3}, DIAGONAL_1_3},
      {"corner 3 highest", {1, 1, 1, 1}, {1, 2, 3, 9}, DIAGONAL_0_2},
      {"1 and 2 tied", {1, 1, 1, 1}, {1, 9, 9, 3}, DIAGONAL_0_2},
      {"2 and 3 tied", {1, 1, 1, 1}, {1, 2, 9, 9}, DIAGONAL_1_3},
      {"0 and 3 tied", {1, 1, 1, 1}, {9, 2, 3, 9}, DIAGONAL_1_3},
      {"0 and 1 tied", {1, 1, 1, 1}, {9, 9, 3, 4}, DIAGONAL_1_3},
      {"corner 0 missing", {0, 1, 1, 1}, {0, 9, 1, 1}, DIAGONAL_1_3},
      {"corner 1 missing", {1, 0, 1, 1}, {0, 0, 9, 1}, DIAGONAL_0_2},
      {"corners 1 and 2 missing", {1, 0, 0, 1}, {0, 0, 0, 9}, DIAGONAL_1_3},
      {"corner 2 missing", {1, 1, 0, 1}, {9, 0, 0, 1}, DIAGONAL_1_3},
      {"corner 3 missing", {1, 1, 1, 0}, {1, 9, 0, 0}, DIAGONAL_0_2},
  };
  for (const Case &k : cases) {
    LWPntID ids[4];
    for (int i = 0; i < 4; i++) ids[i] = k.present[i] ? p : nullptr;
    EXPECT_EQ(choose_diagonal(ids, k.means), k.diagonal) << k.name;
  }
}

TEST(MeshPolygons, TrianglesSplitAwayFromTheHighestCorner) {
  struct Case {
    const char *name;
    double means[4]; /* corners 0 SW, 1 NW, 2 NE, 3 SE */
    std::vector<Corners> triangles;
  } cases[] = {
      {"flat: 1-3", {5, 5, 5, 5}, {{1, 11, 10}, {0, 1, 10}}},
      {"north-west highest: 0-2", {1, 9, 2, 3}, {{0, 1, 11}, {0, 11, 10}}},
      {"south-east highest: 0-2", {1, 2, 3, 9}, {{0, 1, 11}, {0, 11, 10}}},
      {"north-east highest: 1-3", {1, 2, 9, 3}, {{1, 11, 10}, {0, 1, 10}}},
      {"1 and 2 tied: 0-2", {1, 9, 9, 3}, {{0, 1, 11}, {0, 11, 10}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    MeshRun run(2, 2);
    run.set(0, 0, k.means[0]);
    run.set(0, 1, k.means[1]);
    run.set(1, 1, k.means[2]);
    run.set(1, 0, k.means[3]);
    ASSERT_EQ(run.build(), RESULT_OK);
    EXPECT_EQ(as_positions(run), k.triangles);
  }
}

TEST(MeshPolygons, DiagonalFollowsTheMeansNotThePointHeights) {
  // Corner 3 has no data: it stands at a high sea level but counts as 0.0, so corner 0 is the
  // highest and the diagonal is 1-3. By the points' heights it would be 0-2.
  MeshRun run(2, 2);
  run.ctx->sea_level = 1000.0;
  run.ctx->scale_y = -1.0;
  run.set(0, 0, 10.0);
  run.set(0, 1, 5.0);
  run.set(1, 1, 5.0);
  run.clear(1, 0);
  ASSERT_EQ(run.build(), RESULT_OK);
  EXPECT_EQ(as_positions(run), (std::vector<Corners>{{1, 11, 10}, {0, 1, 10}}));
}

TEST(MeshPolygons, SeaPolygonOnAndOffInBothPasses) {
  // 4 x 3 grid; columns 0 and 1 have no data, so cells (0, r) are all sea and cells (1, r) are
  // the coast.
  struct Case {
    int triangulate, sea;
    std::vector<Corners> polys;
    std::vector<std::string> surfaces;
  } cases[] = {
      // Quads without sea: only the cells whose four corners have points.
      {0, 0, {{20, 21, 31, 30}, {21, 22, 32, 31}}, {"land", "land"}},
      // Triangles without sea: the same, split (corner 0 of each cell is highest: 1-3).
      {1,
       0,
       {{21, 31, 30}, {20, 21, 30}, {22, 32, 31}, {21, 22, 31}},
       {"land", "land", "land", "land"}},
      // Quads with sea: every cell; the all-missing ones are sea.
      {0,
       1,
       {{0, 1, 11, 10},
        {1, 2, 12, 11},
        {10, 11, 21, 20},
        {11, 12, 22, 21},
        {20, 21, 31, 30},
        {21, 22, 32, 31}},
       {"sea", "sea", "land", "land", "land", "land"}},
      // Triangles with sea: at the coast corner 2 is the highest, so the split is 1-3; both
      // triangles touch the data of corner 3, so both are land.
      {1,
       1,
       {{1, 11, 10},
        {0, 1, 10},
        {2, 12, 11},
        {1, 2, 11},
        {11, 21, 20},
        {10, 11, 20},
        {12, 22, 21},
        {11, 12, 21},
        {21, 31, 30},
        {20, 21, 30},
        {22, 32, 31},
        {21, 22, 31}},
       {"sea", "sea", "sea", "sea", "land", "land", "land", "land", "land", "land", "land",
        "land"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "triangulate " << k.triangulate << " sea " << k.sea);
    MeshRun run(4, 3);
    run.ctx->triangulate = k.triangulate;
    run.ctx->make_sea_polygon = k.sea;
    for (int c = 0; c < 2; c++)
      for (int r = 0; r < 3; r++) run.clear(c, r);
    // Even heights on the land, so that every land cell splits 1-3.
    for (int c = 2; c < 4; c++)
      for (int r = 0; r < 3; r++) run.set(c, r, 50.0);
    ASSERT_EQ(run.build(), RESULT_OK);
    EXPECT_EQ(as_positions(run), k.polys);
    EXPECT_EQ(surfaces(run), k.surfaces);
  }
}

TEST(MeshPolygons, CoastalCellCanCarryOneSeaAndOneLandTriangle) {
  // Only the north-east corner has data: it is the highest, the split is 1-3, and the
  // triangle (0, 1, 3) touches no data.
  MeshRun run(2, 2);
  run.clear(0, 0);
  run.clear(0, 1);
  run.clear(1, 0);
  ASSERT_EQ(run.build(), RESULT_OK);
  EXPECT_EQ(as_positions(run), (std::vector<Corners>{{1, 11, 10}, {0, 1, 10}}));
  EXPECT_EQ(surfaces(run), (std::vector<std::string>{"land", "sea"}));
}

TEST(MeshPolygons, TriangleWithOneCornerMissingAndNamedSurfacesOff) {
  MeshRun run(2, 2);
  run.ctx->make_sea_polygon = 0;
  run.ctx->named_surfaces = 0;
  run.clear(1, 1);
  ASSERT_EQ(run.build(), RESULT_OK);
  // Corner 2 missing: diagonal 1-3, only the triangle (0, 1, 3) remains.
  EXPECT_EQ(as_positions(run), (std::vector<Corners>{{0, 1, 10}}));
  EXPECT_EQ(surfaces(run), (std::vector<std::string>{"(null)"}));

  for (int triangulate : {0, 1}) {
    MeshRun all(4, 3);
    all.ctx->named_surfaces = 0;
    all.ctx->triangulate = triangulate;
    all.clear(0, 0);
    all.clear(0, 1);
    all.clear(1, 0);
    all.clear(1, 1);
    ASSERT_EQ(all.build(), RESULT_OK);
    EXPECT_EQ(all.edit.polys.size(), triangulate ? 12u : 6u);
    for (const test_host::EditRecord::Poly &p : all.edit.polys)
      EXPECT_FALSE(p.named) << "sea and land alike";
  }
}

/* ---- Abort --------------------------------------------------------------------------- */

TEST(MeshPolygons, AbortStopsBeforeTheNextColumnAndEndsTheEdit) {
  for (int triangulate : {0, 1}) {
    SCOPED_TRACE(triangulate);
    MeshRun run(5, 4);
    run.ctx->triangulate = triangulate;
    ASSERT_EQ(open_cancel_panel(run.ctx), RESULT_OK);
    run.abort.polls_before_escape = 2;  // the third column of cells
    EXPECT_EQ(run.build(), RESULT_CANCELLED);
    EXPECT_EQ(run.abort.polls, 3) << "one poll per column, none after the abort";
    EXPECT_EQ(run.abort.opens, 2) << "the panel is opened twice per confirmation";
    // Two columns of three cells made it.
    EXPECT_EQ(run.edit.polys.size(), triangulate ? 12u : 6u);
    EXPECT_EQ(run.edit.points.size(), 20u);
    EXPECT_EQ(run.edit.calls.back(), 'D');
    EXPECT_EQ(run.edit.count('D'), 1u);
  }
}

TEST(MeshPolygons, AbortAnsweredWithCancelGoesOn) {
  MeshRun run(5, 4);
  ASSERT_EQ(open_cancel_panel(run.ctx), RESULT_OK);
  run.abort.polls_before_escape = 0;  // held all along
  run.abort.answer = 0;
  EXPECT_EQ(run.build(), RESULT_OK);
  EXPECT_EQ(run.abort.polls, 4);
  EXPECT_EQ(run.abort.opens, 8);
  EXPECT_EQ(run.edit.polys.size(), 24u);
}
