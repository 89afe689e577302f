// The host's 3D view on the software renderer. Prints medians over the rounds.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_view [rounds] [--geocentric]
//
// The mesh: a 512 x 512 grid of points (522,242 triangles) with an RGB vertex map, land and
// sea, in a view of the main window's size (800 x 524); --geocentric puts it on the globe,
// 6,400 km from the origin, as a geocentric run does.
//   first frame  from the end of a run (the mesh complete in the host) to the first frame
//                drawn: the view's copy of the mesh, normals, upload, draw. Goal: <= 0.5 s.
//   orbit        one frame while orbiting (a 3-degree turn per frame), 60 frames a round,
//                drawn coarse as the view draws while it moves. Goal: <= 33 ms (30 a second).
//   still        the frame the view draws once it is still: the whole mesh, or a coarse level
//                whose cells are no larger than two pixels.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_clock.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/window/view_window.h"

void fl_open_display();

namespace {

// Hills on a 20 km square, sea where they dip below 0; as a run builds it.
modeler::HostMesh *make_terrain(int n, bool geocentric) {
  modeler::HostMesh *mesh = modeler::mesh_create();
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh, 0, 0, 1);
  std::vector<LWPntID> ids(static_cast<size_t>(n) * n);
  const double step = 20000.0 / (n - 1), radius = 6371000.0;
  for (int c = 0; c < n; c++)
    for (int r = 0; r < n; r++) {
      const double x = (c - (n - 1) / 2.0) * step, z = (r - (n - 1) / 2.0) * step;
      const double e = 600.0 * std::sin(x / 2300.0) * std::cos(z / 3100.0) + 0.02 * (x + z) + 150;
      double xyz[3] = {x, e, z};
      if (geocentric) {
        // A cap round 36 N, 138 E, as add_points_geocentric places it.
        const double lon = (138.0 + x / 111000.0) * M_PI / 180.0;
        const double colat = (54.0 - z / 111000.0) * M_PI / 180.0;
        const double rr = radius + e;
        xyz[0] = rr * std::sin(colat) * std::sin(lon);
        xyz[1] = rr * std::cos(colat);
        xyz[2] = -rr * std::sin(colat) * std::cos(lon);
      }
      LWPntID id = edit->addPoint(edit->state, xyz);
      float rgb[3] = {static_cast<float>(0.3 + e / 2000), 0.5f, 0.3f};
      edit->pntVMap(edit->state, id, LWVMAP_RGB, "mountain color", 3, rgb);
      ids[static_cast<size_t>(c) * n + r] = id;
    }
  for (int c = 0; c + 1 < n; c++)
    for (int r = 0; r + 1 < n; r++) {
      const LWPntID a = ids[static_cast<size_t>(c) * n + r],
                    b = ids[static_cast<size_t>(c + 1) * n + r];
      const LWPntID d = ids[static_cast<size_t>(c) * n + r + 1],
                    e = ids[static_cast<size_t>(c + 1) * n + r + 1];
      const char *surface = (c + r) % 97 == 0 ? "sea" : "land";
      const LWPntID t1[3] = {a, b, e}, t2[3] = {a, e, d};
      edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, surface, 3, t1);
      edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, surface, 3, t2);
    }
  edit->done(edit->state, EDERR_NONE, 0);
  return mesh;
}

void frame(modeler::MeshView &view) {
  const unsigned long before = view.frames();
  view.redraw();
  Fl::flush();
  if (view.frames() == before) std::fprintf(stderr, "bench_view: a frame was not drawn\n");
  view.make_current();
  glFinish();
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = 5;
  bool geocentric = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--geocentric") == 0)
      geocentric = true;
    else
      rounds = std::max(1, std::atoi(argv[i]));
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_view: needs an X display (xvfb-run)\n");
    return 2;
  }
  fl_open_display();
  modeler::HostMesh *mesh = make_terrain(512, geocentric);
  const modeler::MeshSummary s = modeler::mesh_summary(mesh);
  std::printf("mesh: %zu points, %zu polygons%s\n", s.points, s.polygons,
              geocentric ? ", geocentric" : "");

  Fl_Double_Window window(800, 524, "bench_view");
  auto *view = new modeler::MeshView(0, 0, 800, 524);
  window.end();
  window.show();
  view->show();
  // The first frame is drawn once the server has mapped the window.
  for (int i = 0; i < 100 && view->frames() == 0; i++) Fl::wait(0.05);
  if (view->frames() == 0) {
    std::fprintf(stderr, "bench_view: the view was never drawn\n");
    return 1;
  }

  std::vector<double> first, orbit, whole, first_cpu, orbit_cpu, whole_cpu;
  for (int round = 0; round < rounds; round++) {
    view->show_mesh(nullptr);
    frame(*view);
    const double t0 = now_ms(), c0 = cpu_ms();
    view->show_mesh(mesh);
    frame(*view);
    first.push_back(now_ms() - t0);
    first_cpu.push_back(cpu_ms() - c0);
    for (int f = 0; f < 60; f++) {
      view->camera().orbit(3.0f, f < 30 ? 0.5f : -0.5f);
      const double t1 = now_ms(), c1 = cpu_ms();
      view->moved();
      frame(*view);
      orbit.push_back(now_ms() - t1);
      orbit_cpu.push_back(cpu_ms() - c1);
    }
    // Still: the whole mesh, or a level as fine as the screen shows.
    while (!view->last_frame_still()) Fl::wait(0.05);
    const double t2 = now_ms(), c2 = cpu_ms();
    frame(*view);
    whole.push_back(now_ms() - t2);
    whole_cpu.push_back(cpu_ms() - c2);
  }
  // CPU time counts the renderer's threads too; on a shared machine it says more than the clock.
  std::printf("first frame after a run: %.1f ms (CPU %.1f ms; median of %d)\n", median(first),
              median(first_cpu), rounds);
  std::printf("still frame (a level as fine as the screen shows): %.1f ms (CPU %.1f ms)\n",
              median(whole), median(whole_cpu));
  std::printf("orbit: %.1f ms a frame, %.1f frames a second (CPU %.1f ms; median of %zu frames)\n",
              median(orbit), 1000.0 / median(orbit), median(orbit_cpu), orbit.size());
  modeler::mesh_destroy(mesh);
  return 0;
}
