// The mesh build into the host's own mesh, its save as .glb, its memory, and the texture
// writer. Prints the median of each over the rounds.
//
//   build/bin/bench_mesh [rounds]      (default 7)
//
// mesh:    a 512 x 512 grid with every position present (261,121 cells), triangulated, with
//          the colour and UV maps: build_mesh through orogena_lib into a fresh host mesh, then
//          mesh_save to a .glb in a temporary directory. Targets: build + save under 1 s; the
//          host's mesh at most 64 bytes per point and 16 per triangle.
// saves:   the same mesh saved with its normals as .glb, .obj (with its .mtl) and .stl, as
//          a .glb that embeds the 1024 x 1024 texture as PNG, and as a 150 mm .3mf of sea and
//          land, and of four elevation bands. Target: each under 1 s.
// modes:   build_mesh of the same grid in PROJECTION, GEOCENTRIC and LOCAL, in one run.
// texture: write_texture of a full 1024 x 1024 grid (3,145,782 bytes). Target: 100 MB/s.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "modeler/mesh/host_mesh.h"
#include "orogena/core/import_context.h"
#include "orogena/core/module_state.h"

static long rss_kib() {
  FILE *f = fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f != NULL) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static modeler::HostMesh *g_mesh;
static MeshEditOp *begin_edit(int a, int b, int c) {
  return modeler::mesh_edit_begin(g_mesh, a, b, c);
}
static const char *images_dir(const char *) {
  return "/tmp";
}

static ImportContext *make_context(int cols, int rows, int texture_size) {
  ImportContext *ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
  ctx->dir_info = images_dir;
  set_context_defaults(ctx);
  ctx->grid_cols = cols;
  ctx->grid_rows = rows;
  ctx->make_vertex_colors = 1;
  ctx->make_texture = texture_size > 0;
  ctx->texture_size = texture_size;
  ctx->west_lon = 140.0;
  ctx->east_lon = 141.0;
  ctx->north_colat = 51.0;
  ctx->south_colat = 52.0;
  if (alloc_grids(ctx) != RESULT_OK) {
    fprintf(stderr, "cannot allocate the grids\n");
    exit(1);
  }
  for (int c = 0; c < cols; c++)
    for (int r = 0; r < rows; r++) {
      ctx->grid_sum[c][r] = 800.0 + 300.0 * sin(c * 0.05) * cos(r * 0.07) + (c % 7) * 3.0;
      ctx->grid_count[c][r] = 1;
    }
  for (int x = 0; x < texture_size; x++)
    for (int y = 0; y < texture_size; y++) {
      ctx->tex_sum[x][y] = (x * 7 + y * 3) % 2000 - 100.0;
      ctx->tex_count[x][y] = (x + y) % 11 != 0;
    }
  return ctx;
}

int main(int argc, char **argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 7;
  if (rounds < 1) rounds = 1;
  char dir[] = "/tmp/bench-mesh-XXXXXX";
  if (mkdtemp(dir) == NULL) return 1;
  std::string glb = std::string(dir) + "/terrain.glb";

  /* --- Mesh: build and save --- */
  ImportContext *ctx = make_context(512, 512, 1024);
  LWModCommand command = {NULL, NULL, begin_edit};
  ctx->mod_command = &command;
  std::vector<double> build_ms, save_ms, total_ms, total_cpu_ms;
  modeler::MeshMemory memory;
  modeler::MeshSummary summary;
  long rss_growth = 0;
  for (int i = 0; i < rounds; i++) {
    long rss0 = rss_kib();
    g_mesh = modeler::mesh_create();
    double c0 = cpu_ms();
    double t0 = now_ms();
    int rc = build_mesh(ctx);
    double t1 = now_ms();
    if (i == 0) rss_growth = rss_kib() - rss0;
    std::string error;
    bool saved = modeler::mesh_save(g_mesh, glb, &error);
    double t2 = now_ms();
    if (rc != RESULT_OK || !saved) {
      fprintf(stderr, "build %d, save %s\n", rc, error.c_str());
      return 1;
    }
    build_ms.push_back(t1 - t0);
    save_ms.push_back(t2 - t1);
    total_ms.push_back(t2 - t0);
    total_cpu_ms.push_back(cpu_ms() - c0);
    memory = modeler::mesh_memory(g_mesh);
    summary = modeler::mesh_summary(g_mesh);
    modeler::mesh_destroy(g_mesh);
  }
  double points = (double)summary.points, triangles = (double)summary.polygons;
  printf("mesh 512 x 512: %zu points, %zu triangles\n", summary.points, summary.polygons);
  printf("  build_mesh        %8.1f ms (median of %d)\n", median(build_ms), rounds);
  printf("  save .glb         %8.1f ms\n", median(save_ms));
  printf("  build + save      %8.1f ms   (target < 1000 ms; CPU time %.1f ms)\n", median(total_ms),
         median(total_cpu_ms));
  printf("  host mesh memory  %8.1f bytes per point (positions, colour, UV)   (target <= 64)\n",
         memory.points / points);
  printf("                    %8.1f bytes per triangle (corners, count, surface) (target <= 16)\n",
         memory.polygons / triangles);
  printf(
      "                    %8zu bytes other; total %.1f MB; the process grew by "
      "%.1f MB over the first build\n",
      memory.other, memory.total() / 1e6, rss_growth / 1024.0);

  /* --- The same build in each coordinate mode, measured side by side --- */
  const struct {
    const char *name;
    int mode;
  } modes[] = {{"PROJECTION", COORDINATE_PROJECTION},
               {"GEOCENTRIC", COORDINATE_GEOCENTRIC},
               {"LOCAL", COORDINATE_LOCAL}};
  for (const auto &m : modes) {
    ctx->coordinate_mode = m.mode;
    std::vector<double> mode_ms;
    for (int i = 0; i < rounds; i++) {
      g_mesh = modeler::mesh_create();
      double t0 = now_ms();
      int rc = build_mesh(ctx);
      mode_ms.push_back(now_ms() - t0);
      modeler::mesh_destroy(g_mesh);
      if (rc != RESULT_OK) {
        fprintf(stderr, "build_mesh %s %d\n", m.name, rc);
        return 1;
      }
    }
    printf("  build_mesh %-10s %6.1f ms (median of %d)\n", m.name, median(mode_ms), rounds);
  }
  ctx->coordinate_mode = COORDINATE_PROJECTION;

  /* --- Texture --- */
  snprintf(ctx->texture_path, sizeof ctx->texture_path, "%s/tex.bmp", dir);
  std::vector<double> tex_ms, tex_cpu_ms;
  for (int i = 0; i < rounds; i++) {
    double c0 = cpu_ms();
    double t0 = now_ms();
    int rc = write_texture(ctx);
    tex_ms.push_back(now_ms() - t0);
    tex_cpu_ms.push_back(cpu_ms() - c0);
    if (rc != RESULT_OK) {
      fprintf(stderr, "write_texture %d\n", rc);
      return 1;
    }
  }
  double ms = median(tex_ms);
  double cpu = median(tex_cpu_ms);
  printf(
      "texture 1024 x 1024: %.1f ms, %.0f MB/s   (target >= 100 MB/s; CPU time %.1f ms, "
      "%.0f MB/s)\n",
      ms, 3145782.0 / 1e6 / (ms / 1e3), cpu, 3145782.0 / 1e6 / (cpu / 1e3));

  /* --- Saves of one mesh, each format with its normals --- */
  g_mesh = modeler::mesh_create();
  if (build_mesh(ctx) != RESULT_OK) return 1;
  const std::string base = std::string(dir) + "/terrain";
  struct Save {
    const char *label, *ext;
    bool texture;
    int bands;  // with a print size of 150 mm when above 0
  } saves[] = {{".glb", ".glb", false, 0},
               {".obj + .mtl", ".obj", false, 0},
               {".stl (solid)", ".stl", false, 0},
               {".glb + texture", ".glb", true, 0},
               {".3mf (sea, land)", ".3mf", false, 0},
               {".3mf (4 bands)", ".3mf", false, 4}};
  for (const Save &save : saves) {
    modeler::mesh_set_texture(g_mesh, save.texture ? std::string(dir) + "/tex.bmp" : "");
    modeler::MeshSaveOptions options;
    options.print_size_mm = 150.0;
    options.bands = save.bands;
    modeler::mesh_set_save_options(g_mesh, options);
    std::vector<double> ms_list, cpu_list;
    for (int i = 0; i < rounds; i++) {
      std::string error;
      double c0 = cpu_ms();
      double t0 = now_ms();
      bool saved = modeler::mesh_save(g_mesh, base + save.ext, &error);
      ms_list.push_back(now_ms() - t0);
      cpu_list.push_back(cpu_ms() - c0);
      if (!saved) {
        fprintf(stderr, "save %s: %s\n", save.ext, error.c_str());
        return 1;
      }
    }
    printf("save %-16s %8.1f ms   (target < 1000 ms; CPU time %.1f ms)\n", save.label,
           median(ms_list), median(cpu_list));
  }
  modeler::mesh_destroy(g_mesh);
  for (const char *ext : {".obj", ".mtl", ".stl", ".3mf"}) unlink((base + ext).c_str());

  release_run_buffers(ctx);
  free(ctx);
  unlink(glb.c_str());
  std::string tex = std::string(dir) + "/tex.bmp";
  unlink(tex.c_str());
  rmdir(dir);
  return 0;
}
