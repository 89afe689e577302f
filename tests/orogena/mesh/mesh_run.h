// A run of Orogena's mesh build against the host's own services: the import context over a
// small grid, the host's mesh edit recorded call by call, and the cancel panel with the
// Escape key for the abort poll.
#ifndef TESTS_MESH_MESH_RUN_H
#define TESTS_MESH_MESH_RUN_H

#include <cstdlib>
#include <string>
#include <vector>

#include "orogena/core/import_context.h"
#include "orogena/core/module_state.h"
#include "platform/key_state.h"
#include "test_host.h"

// The Escape key and the person at the cancel panel.
struct EscapeKey {
  int polls_before_escape = -1; /* the key goes down at this poll (counting from 0); -1 never */
  int answer = 1;               /* the panel's result: 1 OK (abort), 0 Cancel */
  int polls = 0;
  int opens = 0;
};

// The defaults of a first activation over the default area, then a grid of cols x rows with
// every position present at elevation(c, r) unless the test changes it.
struct MeshRun {
  test_host::TestHost host{"/nonexistent-images"};
  test_host::EditRecord &edit = host.edit;
  EscapeKey abort;
  ImportContext *ctx = nullptr;

  static double elevation(int c, int r) { return 100.0 + 10.0 * c + r; }

  MeshRun(int cols, int rows, bool texture = false, int texture_size = 16) {
    ctx = static_cast<ImportContext *>(std::calloc(1, sizeof(ImportContext)));
    ctx->global_fn = host.global();
    bind_host_services(ctx);
    set_context_defaults(ctx);
    ctx->grid_cols = cols;
    ctx->grid_rows = rows;
    ctx->make_texture = texture;
    ctx->texture_size = texture_size;
    ctx->west_lon = ctx->center_lon.degrees - ctx->lon_width.degrees / 2;
    ctx->east_lon = ctx->center_lon.degrees + ctx->lon_width.degrees / 2;
    ctx->north_colat = 90.0 - (ctx->center_lat.degrees + ctx->lat_width.degrees / 2);
    ctx->south_colat = 90.0 - (ctx->center_lat.degrees - ctx->lat_width.degrees / 2);
    alloc_grids(ctx);
    for (int c = 0; c < cols; c++)
      for (int r = 0; r < rows; r++) set(c, r, elevation(c, r));
    ctx->mod_command = host.command();
    host.front.on_key = [this](int key) {
      if (key != PLATFORM_VK_ESCAPE) return false;
      const int now = abort.polls++;
      return abort.polls_before_escape >= 0 && now >= abort.polls_before_escape;
    };
    host.front.on_panel = [this](modeler::Panel &) {
      abort.opens++;
      return abort.answer;
    };
  }
  ~MeshRun() {
    close_cancel_panel(ctx);
    release_run_buffers(ctx);
    std::free(ctx);
  }
  MeshRun(const MeshRun &) = delete;
  MeshRun &operator=(const MeshRun &) = delete;

  void set(int c, int r, double mean) {
    ctx->grid_sum[c][r] = mean;
    ctx->grid_count[c][r] = 1;
  }
  void clear(int c, int r) {
    ctx->grid_sum[c][r] = 0.0;
    ctx->grid_count[c][r] = 0;
  }
  int build() { return build_mesh(ctx); }
  // The point made for position (c, r) when every position has one.
  int point(int c, int r) const { return c * ctx->grid_rows + r; }
};

// The messages shown so far, "kind: line1".
inline std::vector<std::string> shown_messages() {
  std::vector<std::string> lines;
  for (const test_host::Message &m : test_host::current().front.messages)
    lines.push_back(m.kind + ": " + m.line1);
  return lines;
}

#endif
