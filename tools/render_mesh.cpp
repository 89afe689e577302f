// render-mesh: a shaded oblique view of a terrain mesh saved as OBJ, written as PNG.
//
// A small software rasteriser: the mesh is turned to be seen from the south-south-west and
// from above, projected orthographically, drawn triangle by triangle with a depth buffer and
// lit from the north-west. Heights are exaggerated (the factor is printed on the picture):
// at true scale a 100 km wide piece of the Alps is a nearly flat plate. Colours are the mesh's
// own vertex colours when it has them, otherwise an atlas ramp of the heights; faces of a
// surface named like "sea" are water.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tools/picture.h"

namespace {

using namespace sample;

const char kUsage[] =
    "usage: render-mesh --obj MESH.obj --out VIEW.png [--title TEXT] [--exaggeration N]\n"
    "                   [--colors mesh|atlas] [--size WIDTHxHEIGHT] [--mm]\n"
    "\n"
    "Draws a terrain mesh (x east, y up, north towards -z) in an oblique shaded view. Heights are\n"
    "exaggerated so that the relief is a sixth of the mesh's width (or N times, if given).\n"
    "--mm: the mesh is in millimetres (a print file's parts), not metres.\n";

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero-length vector becomes straight up instead of dividing by zero. Points that no triangle
// touches rely on this, since their summed normal is still zero when main normalises it.
Vec normalized(Vec a) {
  double n = std::sqrt(dot(a, a));
  return n > 0 ? Vec{a.x / n, a.y / n, a.z / n} : Vec{0, 1, 0};
}

// Returns main's exit code for a bad command line, 2. Failures while loading or saving exit with 1
// instead.
int usage_error(const std::string &message) {
  std::fprintf(stderr, "render-mesh: %s (see --help)\n", message.c_str());
  return 2;
}

/* 1, 2, 3, 5 times a power of ten: an exaggeration a reader takes in at a glance. */
double nice_factor(double f) {
  // The negated test also sends NaN to 1, so heights are never flattened below true scale here.
  if (!(f > 1.0)) return 1.0;
  double p = std::pow(10.0, std::floor(std::log10(f)));
  // Each step reaches a quarter beyond itself before the next one is taken. For f = 5.56, p is 1
  // and 3 * 1.25 = 3.75 is too small, but 5 * 1.25 = 6.25 is enough, so the result is 5. For f = 7
  // it is 10.
  for (double m : {1.0, 2.0, 3.0, 5.0, 10.0})
    if (f <= m * p * 1.25) return m * p;
  return 10.0 * p;
}

// view() fills x and y in world units with y upwards. Main then rewrites both as supersampled
// pixels with y downwards, while depth keeps its world units because it is only ever compared.
struct Screen {
  double x, y, depth;
};

}  // namespace

int main(int argc, char **argv) {
  std::string obj_path, out_path, title, colors = "mesh";
  double exaggeration = 0;
  bool millimetres = false;  // --mm: a print file's millimetres, not metres
  int width = 1600, height = 1000;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--obj" && i + 1 < argc) {
      obj_path = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      out_path = argv[++i];
    } else if (arg == "--title" && i + 1 < argc) {
      title = argv[++i];
    } else if (arg == "--colors" && i + 1 < argc) {
      colors = argv[++i];
      if (colors != "mesh" && colors != "atlas") return usage_error("--colors: mesh or atlas");
    } else if (arg == "--exaggeration" && i + 1 < argc) {
      char *end = nullptr;
      exaggeration = std::strtod(argv[++i], &end);
      if (*end || !(exaggeration > 0) || exaggeration > 1000)
        return usage_error("--exaggeration: a number above 0 and up to 1000");
    } else if (arg == "--mm") {
      millimetres = true;
    } else if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 64 || height < 64 ||
          width > 8192 || height > 8192)
        return usage_error("--size: WIDTHxHEIGHT, 64 to 8192 each");
    } else {
      return usage_error("unknown or incomplete argument: " + arg);
    }
  }
  if (obj_path.empty() || out_path.empty()) return usage_error("--obj and --out are needed");
  if (title.empty()) title = obj_path;

  /* --- Load --- */
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  std::string base = obj_path.substr(0, obj_path.rfind('/') + 1);
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, obj_path.c_str(),
                        base.empty() ? nullptr : base.c_str(), true, false)) {
    std::fprintf(stderr, "render-mesh: %s: %s\n", obj_path.c_str(), err.c_str());
    return 1;
  }
  const size_t points = attrib.vertices.size() / 3;
  if (points == 0) {
    std::fprintf(stderr, "render-mesh: %s: no points\n", obj_path.c_str());
    return 1;
  }
  const bool have_colors = colors == "mesh" && attrib.colors.size() == attrib.vertices.size();

  std::vector<Vec> pos(points);
  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (size_t p = 0; p < points; ++p) {
    // The saved OBJ has north towards -z; this view keeps the host's z north.
    pos[p] = {attrib.vertices[3 * p], attrib.vertices[3 * p + 1], -attrib.vertices[3 * p + 2]};
    lo = {std::min(lo.x, pos[p].x), std::min(lo.y, pos[p].y), std::min(lo.z, pos[p].z)};
    hi = {std::max(hi.x, pos[p].x), std::max(hi.y, pos[p].y), std::max(hi.z, pos[p].z)};
  }
  const double extent = std::max(hi.x - lo.x, hi.z - lo.z);
  const double relief = hi.y - lo.y;
  if (exaggeration <= 0)
    exaggeration = relief > 0 && extent > 0 ? nice_factor(extent / 6.0 / relief) : 1.0;
  const double top = std::max(hi.y, 1.0);

  /* --- Triangles, each with its surface's kind --- */
  struct Tri {
    std::array<int, 3> v;
    bool sea;
  };
  std::vector<Tri> tris;
  size_t polygons = 0;
  for (const auto &shape : shapes) {
    size_t corner = 0;
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
      const int n = shape.mesh.num_face_vertices[f];
      int mat = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
      bool sea = mat >= 0 && static_cast<size_t>(mat) < materials.size() &&
                 materials[static_cast<size_t>(mat)].name.find("sea") != std::string::npos;
      if (n == 3) {
        tris.push_back(
            {{shape.mesh.indices[corner].vertex_index, shape.mesh.indices[corner + 1].vertex_index,
              shape.mesh.indices[corner + 2].vertex_index},
             sea});
      }
      corner += static_cast<size_t>(n);
    }
    // Quads were split into two triangles by the loader; count the faces the file had.
    polygons += shape.mesh.num_face_vertices.size();
  }
  {
    // The loader triangulates; count the file's own faces for the caption.
    std::FILE *f = std::fopen(obj_path.c_str(), "r");
    if (f) {
      char line[64];
      size_t faces = 0;
      while (std::fgets(line, sizeof line, f))
        if (line[0] == 'f' && line[1] == ' ') ++faces;
      std::fclose(f);
      polygons = faces;
    }
  }

  /* --- Normals of the exaggerated surface, per point, facing up --- */
  std::vector<Vec> world(points);
  const Vec centre{(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
  for (size_t p = 0; p < points; ++p)
    world[p] = {pos[p].x - centre.x, (pos[p].y - centre.y) * exaggeration, pos[p].z - centre.z};
  std::vector<Vec> normal(points);
  for (const Tri &t : tris) {
    Vec n = cross(world[t.v[1]] - world[t.v[0]], world[t.v[2]] - world[t.v[0]]);
    if (n.y < 0) n = {-n.x, -n.y, -n.z};
    for (int k : t.v) normal[k] = normal[k] + n;
  }
  for (Vec &n : normal) n = normalized(n);

  /* --- View: from the south-south-west, 35 degrees above the horizon --- */
  const double yaw = 20.0 * M_PI / 180, pitch = 35.0 * M_PI / 180;
  auto view = [&](Vec w) {
    // Turn about the vertical so that we look a little east of north, then tilt down.
    double x = w.x * std::cos(yaw) - w.z * std::sin(yaw);
    double z = w.x * std::sin(yaw) + w.z * std::cos(yaw);
    double up = w.y * std::cos(pitch) + z * std::sin(pitch);
    double depth = -z * std::cos(pitch) + w.y * std::sin(pitch);  // larger is nearer
    return Screen{x, up, depth};
  };
  const int ss = 2;  // supersampling
  const int W = width * ss, H = height * ss, caption = 90 * ss;
  std::vector<Screen> scr(points);
  double sx0 = 1e300, sx1 = -1e300, sy0 = 1e300, sy1 = -1e300;
  for (size_t p = 0; p < points; ++p) {
    scr[p] = view(world[p]);
    sx0 = std::min(sx0, scr[p].x);
    sx1 = std::max(sx1, scr[p].x);
    sy0 = std::min(sy0, scr[p].y);
    sy1 = std::max(sy1, scr[p].y);
  }
  const double margin = 0.05;
  const double scale = std::min(W * (1 - 2 * margin) / std::max(sx1 - sx0, 1e-9),
                                (H - caption) * (1 - 2 * margin) / std::max(sy1 - sy0, 1e-9));
  for (Screen &s : scr) {
    s.x = W / 2.0 + (s.x - (sx0 + sx1) / 2) * scale;
    s.y = caption + (H - caption) / 2.0 - (s.y - (sy0 + sy1) / 2) * scale;
  }

  /* --- Colours, lit --- */
  const Vec light = normalized({-1.0, 1.1, 1.0});  // from the north-west, high
  std::vector<std::array<double, 3>> lit(points);
  for (size_t p = 0; p < points; ++p) {
    Rgb base_colour;
    if (have_colors)
      base_colour = {
          static_cast<uint8_t>(std::clamp(attrib.colors[3 * p] * 255.0, 0.0, 255.0)),
          static_cast<uint8_t>(std::clamp(attrib.colors[3 * p + 1] * 255.0, 0.0, 255.0)),
          static_cast<uint8_t>(std::clamp(attrib.colors[3 * p + 2] * 255.0, 0.0, 255.0))};
    else
      base_colour = pos[p].y <= 0 ? Rgb{40, 90, 150} : hypsometric(pos[p].y, top);
    double l = 0.35 + 0.75 * std::max(0.0, dot(normal[p], light));
    lit[p] = {base_colour.r * l, base_colour.g * l, base_colour.b * l};
  }

  /* --- Rasterise --- */
  Picture big(W, H);
  for (int y = 0; y < H; ++y) {
    Rgb sky = mix({120, 160, 205}, {228, 236, 244}, static_cast<double>(y) / H);
    for (int x = 0; x < W; ++x) big.set(x, y, sky);
  }
  std::vector<double> zbuf(static_cast<size_t>(W) * H, -std::numeric_limits<double>::infinity());
  for (const Tri &t : tris) {
    const Screen &a = scr[t.v[0]], &b = scr[t.v[1]], &c = scr[t.v[2]];
    double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(area) < 1e-12) continue;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        double px = x + 0.5, py = y + 0.5;
        double w0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
        double w1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
        double w2 = 1.0 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        double depth = w0 * a.depth + w1 * b.depth + w2 * c.depth;
        double &zb = zbuf[static_cast<size_t>(y) * W + x];
        if (depth <= zb) continue;
        zb = depth;
        std::array<double, 3> col;
        for (int k = 0; k < 3; ++k)
          col[k] = w0 * lit[t.v[0]][k] + w1 * lit[t.v[1]][k] + w2 * lit[t.v[2]][k];
        if (t.sea) col = {40.0 * 0.9, 90.0 * 0.9, 150.0 * 0.9};
        big.set(x, y,
                {static_cast<uint8_t>(std::clamp(col[0], 0.0, 255.0)),
                 static_cast<uint8_t>(std::clamp(col[1], 0.0, 255.0)),
                 static_cast<uint8_t>(std::clamp(col[2], 0.0, 255.0))});
      }
    }
  }

  /* --- Down to the final size, then the caption --- */
  Picture pic(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < ss; ++dy)
        for (int dx = 0; dx < ss; ++dx) {
          Rgb c = big.get(x * ss + dx, y * ss + dy);
          r += c.r;
          g += c.g;
          b += c.b;
        }
      pic.set(x, y,
              {static_cast<uint8_t>(r / (ss * ss)), static_cast<uint8_t>(g / (ss * ss)),
               static_cast<uint8_t>(b / (ss * ss))});
    }
  char line[256], line2[256];
  int n =
      millimetres
          ? std::snprintf(line, sizeof line,
                          "%zu points, %zu polygons; %.0f x %.0f mm; %.1f mm high", points,
                          polygons, hi.x - lo.x, hi.z - lo.z, hi.y - lo.y)
          : std::snprintf(line, sizeof line,
                          "%zu points, %zu polygons; %.0f x %.0f km; heights %.0f to %.0f m",
                          points, polygons, (hi.x - lo.x) / 1000, (hi.z - lo.z) / 1000, lo.y, hi.y);
  if (n < 0 || n >= static_cast<int>(sizeof line)) line[0] = '\0';
  n = std::snprintf(line2, sizeof line2, "seen from the SSW, heights shown %gx; colours: %s",
                    exaggeration, have_colors ? "the mesh's own vertex colours" : "atlas ramp");
  if (n < 0 || n >= static_cast<int>(sizeof line2)) line2[0] = '\0';
  pic.text(14, 10, title, {20, 30, 45}, 3);
  pic.text(14, 42, line, {30, 40, 55}, 2);
  pic.text(14, 64, line2, {30, 40, 55}, 2);

  std::string error;
  if (!pic.save_png(out_path, &error)) {
    std::fprintf(stderr, "render-mesh: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d x %d view of %s (%zu points, %zu polygons, heights x%g)\n", out_path.c_str(),
              width, height, obj_path.c_str(), points, polygons, exaggeration);
  return 0;
}
