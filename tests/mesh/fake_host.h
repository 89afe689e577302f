// Test doubles for Orogena's mesh build: a mesh edit that records every call, a run's import
// context over a small grid, and the cancel panel with the Escape key for the abort poll.
#ifndef TESTS_MESH_FAKE_HOST_H
#define TESTS_MESH_FAKE_HOST_H

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "orogena/core/import_context.h"
#include "orogena/core/module_state.h"
#include "platform/key_state.h"

/* ---- A recording mesh edit ---------------------------------------------------------- */

struct FakeEdit {
  struct Poly {
    bool named = false; /* false: a null surface */
    std::string surface;
    std::vector<int> corners; /* point indices */
  };
  std::vector<std::array<double, 3>> points;
  std::map<int, std::array<float, 3>> rgb;
  std::map<int, std::array<float, 2>> uv;
  std::vector<std::string> map_names; /* every name a pntVMap call gave, "RGB name"/"TXUV name" */
  std::vector<Poly> polys;
  std::string calls; /* B begin, P point, C colour, U uv, F polygon, D done */
  bool refuse_edit = false;
  int points_before_failure = -1; /* addPoint gives null once this many points exist */
  MeshEditOp op{};

  static FakeEdit *&current() {
    static FakeEdit *edit = nullptr;
    return edit;
  }

  static int index_of(LWPntID id) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(id)) - 1;
  }

  static MeshEditOp *begin(int, int, int) {
    FakeEdit *e = current();
    e->calls += 'B';
    if (e->refuse_edit) return nullptr;
    e->op.state = reinterpret_cast<EDState>(e);
    e->op.done = [](EDState s, EDError, int) { reinterpret_cast<FakeEdit *>(s)->calls += 'D'; };
    e->op.addPoint = [](EDState s, double *xyz) -> LWPntID {
      FakeEdit *e = reinterpret_cast<FakeEdit *>(s);
      e->calls += 'P';
      if (e->points_before_failure >= 0 && (int)e->points.size() >= e->points_before_failure)
        return nullptr;
      e->points.push_back({xyz[0], xyz[1], xyz[2]});
      return reinterpret_cast<LWPntID>(static_cast<std::uintptr_t>(e->points.size()));
    };
    e->op.pntVMap = [](EDState s, LWPntID p, LWID type, const char *name, int dim,
                       float *v) -> int {
      FakeEdit *e = reinterpret_cast<FakeEdit *>(s);
      if (type == LWVMAP_RGB && dim == 3) {
        e->calls += 'C';
        e->rgb[index_of(p)] = {v[0], v[1], v[2]};
        e->map_names.push_back(std::string("RGB ") + name);
      } else if (type == LWVMAP_TXUV && dim == 2) {
        e->calls += 'U';
        e->uv[index_of(p)] = {v[0], v[1]};
        e->map_names.push_back(std::string("TXUV ") + name);
      } else {
        e->calls += '?';
      }
      return 1;
    };
    e->op.addPoly = [](EDState s, LWID type, LWPolID, const char *surface, int n,
                       const LWPntID *corners) -> LWPolID {
      FakeEdit *e = reinterpret_cast<FakeEdit *>(s);
      e->calls += type == LWPOLTYPE_FACE ? 'F' : '?';
      Poly poly;
      poly.named = surface != nullptr;
      if (surface != nullptr) poly.surface = surface;
      for (int i = 0; i < n; i++) poly.corners.push_back(index_of(corners[i]));
      e->polys.push_back(poly);
      return reinterpret_cast<LWPolID>(static_cast<std::uintptr_t>(e->polys.size()));
    };
    return &e->op;
  }

  std::size_t count(char call) const {
    std::size_t n = 0;
    for (char c : calls) n += c == call;
    return n;
  }
};

/* ---- The cancel panel and the Escape key -------------------------------------------- */

struct FakeAbort {
  int polls_before_escape = -1; /* the key goes down at this poll (counting from 0); -1 never */
  int answer = 1;               /* the panel's result: 1 OK (abort), 0 Cancel */
  int polls = 0;
  int opens = 0;

  static FakeAbort *&current() {
    static FakeAbort *abort = nullptr;
    return abort;
  }
  static int key_state(int key) {
    FakeAbort *a = current();
    if (key != PLATFORM_VK_ESCAPE || a == nullptr) return 0;
    int now = a->polls++;
    return a->polls_before_escape >= 0 && now >= a->polls_before_escape;
  }
};

inline LWPanelFuncs *fake_panel_funcs() {
  static LWPanelFuncs funcs = [] {
    LWPanelFuncs f{};
    f.create = [](const char *, LWPanelFuncs *) -> LWPanelID {
      static int panel;
      return reinterpret_cast<LWPanelID>(&panel);
    };
    f.destroy = [](LWPanelID) {};
    f.open = [](LWPanelID, int) -> int {
      FakeAbort::current()->opens++;
      return 1;
    };
    f.get = [](LWPanelID, int attribute, void *value) {
      if (attribute == PAN_RESULT) *static_cast<int *>(value) = FakeAbort::current()->answer;
    };
    f.set = [](LWPanelID, int, void *) {};
    return f;
  }();
  return &funcs;
}

/* ---- Messages ------------------------------------------------------------------------ */

struct FakeMessages {
  static std::vector<std::string> &shown() {
    static std::vector<std::string> lines;
    return lines;
  }
  static LWMessageFuncs *funcs() {
    static LWMessageFuncs f = {
        [](const char *a, const char *) { shown().push_back(std::string("info: ") + a); },
        [](const char *a, const char *) { shown().push_back(std::string("error: ") + a); },
        [](const char *a, const char *) { shown().push_back(std::string("warning: ") + a); }};
    return &f;
  }
};

/* ---- A run's context over a small grid ----------------------------------------------- */

// The defaults of a first activation over the default area, then a grid of cols x rows with
// every position present at elevation(c, r) unless the test changes it.
struct MeshRun {
  ImportContext *ctx = nullptr;
  FakeEdit edit;
  FakeAbort abort;
  LWModCommand command{};

  static double elevation(int c, int r) { return 100.0 + 10.0 * c + r; }

  MeshRun(int cols, int rows, bool texture = false, int texture_size = 16) {
    ctx = static_cast<ImportContext *>(std::calloc(1, sizeof(ImportContext)));
    ctx->dir_info = [](const char *) -> const char * { return "/nonexistent-images"; };
    ctx->message_funcs = FakeMessages::funcs();
    ctx->panel_funcs = fake_panel_funcs();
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
    command.editBegin = FakeEdit::begin;
    ctx->mod_command = &command;
    FakeEdit::current() = &edit;
    FakeAbort::current() = &abort;
    platform_set_key_state_source(FakeAbort::key_state);
    FakeMessages::shown().clear();
  }
  ~MeshRun() {
    close_cancel_panel(ctx);
    platform_set_key_state_source(nullptr);
    release_run_buffers(ctx);
    std::free(ctx);
    FakeEdit::current() = nullptr;
    FakeAbort::current() = nullptr;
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

#endif
