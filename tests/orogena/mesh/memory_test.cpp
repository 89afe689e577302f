// Grids and meshes larger than the machine holds are refused before anything is allocated.
#include <gtest/gtest.h>

#include "modeler/mesh/host_mesh.h"
#include "orogena/mesh/mesh_build.h"
#include "platform/memory_info.h"
#include "tests/orogena/mesh/mesh_run.h"

namespace {

// Plays a machine with this much memory left for the test's duration.
class MemoryLeft {
 public:
  // The setting is global to the process, so two of these must not overlap; the destructor puts
  // back -1, the machine's own figure.
  explicit MemoryLeft(unsigned long long bytes) { platform_set_available_memory_for_test(bytes); }
  ~MemoryLeft() { platform_set_available_memory_for_test((unsigned long long)-1); }
};

}  // namespace

TEST(Memory, OversizedGridsAreRefusedBeforeAllocation) {
  struct Case {
    const char *name;
    unsigned long long available; /* -1: what this machine says */
    int cols, rows, texture;
    int code;
    double max_error = 0.0;
  } cases[] = {
      // No machine holds a million by a million positions.
      {"caps far beyond any machine", (unsigned long long)-1, 1000000, 1000000, 0,
       RESULT_NO_MEMORY},
      {"the largest int32 grid", (unsigned long long)-1, 2147483647, 2147483647, 0,
       RESULT_NO_MEMORY},
      {"512 x 512 in 1 MB", 1u << 20, 512, 512, 0, RESULT_NO_MEMORY},
      {"texture beyond what is left", 1u << 20, 50, 50, 1024, RESULT_NO_MEMORY},
      {"50 x 50 in 1 MB", 1u << 20, 50, 50, 0, RESULT_OK},
      {"an empty grid", 1u << 20, 0, 50, 0, RESULT_OK},
      {"8192 x 8192 adaptive in 1 GB", 1ull << 30, 8192, 8192, 0, RESULT_NO_MEMORY, 5.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    MeshRun run(1, 1);
    release_run_buffers(run.ctx);
    run.ctx->grid_cols = k.cols;
    run.ctx->grid_rows = k.rows;
    run.ctx->make_texture = k.texture > 0;
    run.ctx->texture_size = k.texture;
    run.ctx->max_error = k.max_error;
    MemoryLeft left(k.available);
    EXPECT_EQ(alloc_grids(run.ctx), k.code);
    if (k.code != RESULT_OK) {
      EXPECT_EQ(run.ctx->grid_sum, nullptr) << "nothing allocated";
      EXPECT_EQ(run.ctx->grid_count, nullptr);
      EXPECT_EQ(run.ctx->tex_sum, nullptr);
    } else {
      run.ctx->samples_found = 0;
      EXPECT_EQ(finish_grids(run.ctx), RESULT_OK);
      EXPECT_EQ(run.ctx->samples_found, 0);
    }
    release_run_buffers(run.ctx);
  }
  {
    // The adaptive pass's own tables beyond what is left: refused, and the edit still ended.
    MeshRun adaptive(600, 600);
    adaptive.ctx->max_error = 1.0;
    MemoryLeft left(100000);
    EXPECT_EQ(adaptive.build(), RESULT_NO_MEMORY);
    EXPECT_TRUE(adaptive.edit.polys.empty());
    EXPECT_EQ(adaptive.edit.calls.back(), 'D');
  }
  // The code's message.
  MeshRun run(1, 1);
  report_result(run.ctx, RESULT_NO_MEMORY);
  EXPECT_EQ(shown_messages(), std::vector<std::string>{"error: Memory Allocate Error."});
}

TEST(Memory, PointGridBeyondMemoryEndsTheBuildWithItsEditEnded) {
  // The run comes before the limit, which then applies to the build alone.
  MeshRun run(50, 50);
  MemoryLeft left(1000);  // less than 2,500 identifiers
  EXPECT_EQ(run.build(), RESULT_NO_MEMORY);
  // The edit is begun and done with nothing between: the refusal comes before the first point, yet
  // the edit is still closed.
  EXPECT_EQ(run.edit.calls, "BD");
}

TEST(Memory, HostMeshRefusesToGrowBeyondTheMachine) {
  modeler::HostMesh *mesh = modeler::mesh_create();
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh, 0, 0, 1);
  double xyz[3] = {0, 0, 0};
  {
    MemoryLeft left(10u << 20);  // below the host's headroom
    EXPECT_EQ(edit->addPoint(edit->state, xyz), nullptr);
  }
  // With the limit lifted the same edit accepts the point, so a refusal does not spoil it; the
  // summary then counts one point, not two.
  EXPECT_NE(edit->addPoint(edit->state, xyz), nullptr);
  edit->done(edit->state, EDERR_NONE, 0);
  EXPECT_EQ(modeler::mesh_summary(mesh).points, 1u);
  modeler::mesh_destroy(mesh);
}
