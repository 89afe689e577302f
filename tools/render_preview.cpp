// render-preview: a preview file as a PNG map, with imported areas outlined and a zoomed
// inset around each.
//
// A GTOPO30 preview (DEMPrev_GTOPO30.raw) holds elevation classes of 15.625 m, 0 for sea, with
// the globe in rows 1024..3072: it becomes a world map. A GSI preview (DEMPrev_MEM50.raw)
// holds classes of 11.71875 m over 124..158 E, 24..46 N, 0 for no data. The map colours the
// classes like an atlas and shades them from the north-west, so that mountain ranges stand
// out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/preview_file.h"
#include "tools/picture.h"

namespace {

using namespace sample;

const char kUsage[] =
    "usage: render-preview --preview DEMPrev_GTOPO30.raw --out MAP.png [--type gtopo30|gsi]\n"
    "                      [--area LABEL LON LAT WIDTH HEIGHT]... [--title TEXT]\n"
    "                      [--window WEST EAST SOUTH NORTH]\n"
    "\n"
    "Draws a preview file as a map (GTOPO30, the default: the world, 2048 x 1024; GSI:\n"
    "124..158 E, 24..46 N, 2048 x 1325) and, for every --area\n"
    "(centre and widths in decimal degrees, east and north positive), outlines it on the\n"
    "map and adds a zoomed inset below. --window shows only that part of the preview\n"
    "(degrees), at its true shape for its middle latitude.\n";

struct Area {
  std::string label;
  double west, south, east, north;
};

const Rgb kSea{28, 62, 112};
const Rgb kOutline{255, 40, 40};

/* What sets one data type's map apart. */
struct MapKind {
  int type; /* DATA_TYPE_GTOPO30 or DATA_TYPE_GSI_MEM */
  double west, east, south, north;
  double metres_per_class; /* a class's height; class 1 starts at 0 m for GSI */
  double class_offset;     /* classes below this are sea or no data */
  double pixel_metres;     /* ground length of one preview pixel, for the shading */
  double exaggeration;     /* of the shading's slopes */
  double top;              /* the height whose colour is white */
  int width, height;       /* of the map in the picture */
};

// One map a row, its fields in the record's order.
// clang-format off
const MapKind kGtopo30Map = {DATA_TYPE_GTOPO30, -180, 180, -90, 90,
                             15.625, 0, 9770.0, 40.0, 5500.0, 2048, 1024};
const MapKind kGsiMap = {DATA_TYPE_GSI_MEM, PREVIEW_GSI_WEST, PREVIEW_GSI_EAST,
                         PREVIEW_GSI_SOUTH, PREVIEW_GSI_NORTH,
                         11.71875, 1, 650.0, 8.0, 2600.0, 2048, 1325};
// clang-format on

// Reads the four numbers after argv[i], leaving i on the last one read; false, with i on the
// first that is not a finite number, when one is not.
bool read_numbers(char **argv, int &i, double (&v)[4]) {
  for (double &d : v) {
    char *end = nullptr;
    d = std::strtod(argv[++i], &end);
    if (*end != '\0' || end == argv[i] || !std::isfinite(d)) return false;
  }
  return true;
}

int usage_error(const std::string &message) {
  std::fprintf(stderr, "render-preview: %s (see --help)\n", message.c_str());
  return 2;
}

struct Preview {
  std::vector<uint8_t> bytes;
  int at(long row, long col) const {
    if (row < 0 || row >= PREVIEW_SIDE) return 0;
    col %= PREVIEW_SIDE;  // longitude wraps round
    if (col < 0) col += PREVIEW_SIDE;
    return bytes[static_cast<size_t>(preview_offset(row, col))];
  }
};

bool load_preview(const std::string &path, Preview *preview, std::string *error) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = path + ": cannot open";
    return false;
  }
  preview->bytes.resize(static_cast<size_t>(PREVIEW_BYTES));
  size_t got = std::fread(preview->bytes.data(), 1, preview->bytes.size(), file);
  std::fclose(file);
  if (got != preview->bytes.size()) {
    *error = path + ": not a preview file (shorter than 16,777,216 bytes)";
    return false;
  }
  return true;
}

/* The colour of a preview pixel, shaded by the slope towards the north-west light. `step` is
 * how many preview pixels one picture pixel spans, which sets the slope's baseline. */
Rgb pixel_colour(const MapKind &kind, const Preview &p, double row, double col, double step) {
  const long r = static_cast<long>(row), c = static_cast<long>(col);
  if (kind.type == DATA_TYPE_GSI_MEM && (c < 0 || c >= PREVIEW_SIDE)) return kSea;  // no wrap
  const int cls = p.at(r, c);
  if (cls == 0) return kSea;
  const double metres = (cls - kind.class_offset) * kind.metres_per_class;
  const long d = std::max(1L, static_cast<long>(step));
  // Elevation change across the pixel, sea counted as 0 m.
  const double dx = (p.at(r, c + d) - p.at(r, c - d)) * kind.metres_per_class;
  const double dy = (p.at(r + d, c) - p.at(r - d, c)) * kind.metres_per_class;
  const double ground = 2.0 * d * kind.pixel_metres;
  // Light from the north-west, 45 degrees up; the slopes are exaggerated, else a map of a
  // whole country or the world would look flat.
  const double gx = dx / ground * kind.exaggeration, gy = dy / ground * kind.exaggeration;
  const double lx = -0.5, ly = -0.5, lz = 0.7071;
  const double n = std::sqrt(gx * gx + gy * gy + 1.0);
  const double lambert = (-gx * lx - gy * ly + lz) / n;
  return shade(hypsometric(metres, kind.top), 0.55 + 0.6 * lambert);
}

/* Draws the preview's window [lon0, lon1] x [lat0, lat1] into a box of the picture. */
void draw_map(Picture &pic, const MapKind &kind, const Preview &p, int x0, int y0, int w, int h,
              double lon0, double lon1, double lat1, double lat0) {
  const double col0 = preview_lon_to_col(kind.type, lon0);
  const double col1 = preview_lon_to_col(kind.type, lon1);
  const double row0 = preview_lat_to_row(kind.type, lat1);
  const double row1 = preview_lat_to_row(kind.type, lat0);
  const double step = (col1 - col0) / w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pic.set(x0 + x, y0 + y,
              pixel_colour(kind, p, row0 + (y + 0.5) * (row1 - row0) / h, col0 + (x + 0.5) * step,
                           step));
}

void draw_graticule(Picture &pic, int x0, int y0, int w, int h, double lon0, double lon1,
                    double lat1, double lat0, double every) {
  for (double lon = std::ceil(lon0 / every) * every; lon <= lon1; lon += every) {
    int x = x0 + static_cast<int>((lon - lon0) / (lon1 - lon0) * w);
    for (int y = y0; y < y0 + h; ++y) pic.blend(x, y, {255, 255, 255}, 0.18);
  }
  for (double lat = std::ceil(lat0 / every) * every; lat <= lat1; lat += every) {
    int y = y0 + static_cast<int>((lat1 - lat) / (lat1 - lat0) * h);
    for (int x = x0; x < x0 + w; ++x) pic.blend(x, y, {255, 255, 255}, 0.18);
  }
}

std::string degrees_text(double v, char pos, char neg) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "%.2f%c", std::fabs(v), v < 0 ? neg : pos);
  return n > 0 && n < static_cast<int>(sizeof text) ? text : "?";
}

}  // namespace

int main(int argc, char **argv) {
  std::string preview_path, out_path;
  std::string title = "GTOPO30 preview map";
  std::vector<Area> areas;
  MapKind kind = kGtopo30Map;
  bool window_given = false;
  struct {
    double west, east, south, north;
  } window = {0, 0, 0, 0};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--preview" && i + 1 < argc) {
      preview_path = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      out_path = argv[++i];
    } else if (arg == "--type" && i + 1 < argc) {
      std::string t = argv[++i];
      if (t != "gtopo30" && t != "gsi") return usage_error("--type: gtopo30 or gsi");
      kind = t == "gsi" ? kGsiMap : kGtopo30Map;
    } else if (arg == "--window" && i + 4 < argc) {
      double v[4];
      if (!read_numbers(argv, i, v))
        return usage_error("--window: not a number: " + std::string(argv[i]));
      if (!(v[0] < v[1] && v[2] < v[3] && v[2] >= -90 && v[3] <= 90 && v[1] - v[0] <= 360))
        return usage_error("--window: WEST < EAST, SOUTH < NORTH, within the globe");
      window_given = true;
      window = {v[0], v[1], v[2], v[3]};
    } else if (arg == "--title" && i + 1 < argc) {
      title = argv[++i];
    } else if (arg == "--area" && i + 5 < argc) {
      Area a;
      a.label = argv[++i];
      double v[4];
      if (!read_numbers(argv, i, v))
        return usage_error("--area: not a number: " + std::string(argv[i]));
      if (!(v[2] > 0 && v[3] > 0 && v[2] <= 360 && v[3] <= 180))
        return usage_error("--area " + a.label + ": widths must be above 0");
      a.west = v[0] - v[2] / 2;
      a.east = v[0] + v[2] / 2;
      a.south = v[1] - v[3] / 2;
      a.north = v[1] + v[3] / 2;
      areas.push_back(a);
    } else {
      return usage_error("unknown or incomplete argument: " + arg);
    }
  }
  if (preview_path.empty() || out_path.empty())
    return usage_error("--preview and --out are needed");

  if (window_given) {
    kind.west = window.west;
    kind.east = window.east;
    kind.south = window.south;
    kind.north = window.north;
    // A degree of longitude is cos(latitude) of a degree of latitude. The window is the close
    // view already: no insets.
    kind.width = 1600;
    const double shrink = std::cos((window.south + window.north) / 2 * M_PI / 180);
    kind.height = static_cast<int>(std::lround(kind.width * (window.north - window.south) /
                                               ((window.east - window.west) * shrink)));
    kind.height = std::clamp(kind.height, 64, 2048);
  }
  Preview preview;
  std::string error;
  if (!load_preview(preview_path, &preview, &error)) {
    std::fprintf(stderr, "render-preview: %s\n", error.c_str());
    return 1;
  }

  /* --- The whole window: the world, or Japan --- */
  const int map_w = kind.width, map_h = kind.height, header = 40;
  const int inset_w = 480, inset_h = 360, inset_gap = 40;
  const bool insets = !window_given && !areas.empty();
  const int inset_band = insets ? inset_h + 2 * inset_gap + 50 : 0;
  Picture pic(map_w, header + map_h + inset_band, {24, 24, 28});
  pic.text(12, 10, title, {235, 235, 235}, 3);
  draw_map(pic, kind, preview, 0, header, map_w, map_h, kind.west, kind.east, kind.north,
           kind.south);
  const double span_deg = kind.east - kind.west;
  draw_graticule(pic, 0, header, map_w, map_h, kind.west, kind.east, kind.north, kind.south,
                 span_deg > 100  ? 30
                 : span_deg > 20 ? 2
                                 : 1);

  auto map_x = [&](double lon) {
    return static_cast<int>(std::lround((lon - kind.west) / (kind.east - kind.west) * map_w));
  };
  auto map_y = [&](double lat) {
    return header +
           static_cast<int>(std::lround((kind.north - lat) / (kind.north - kind.south) * map_h));
  };

  /* --- Insets: each area with some country around it, magnified; west to east, so that the
   * lines from the map to them do not cross --- */
  std::sort(areas.begin(), areas.end(),
            [](const Area &a, const Area &b) { return a.west + a.east < b.west + b.east; });
  const int total_insets = static_cast<int>(areas.size());
  const int inset_row_w = total_insets * inset_w + (total_insets - 1) * inset_gap;
  int ix = std::max(inset_gap, (map_w - inset_row_w) / 2);
  const int iy = header + map_h + inset_gap + 44;
  for (size_t k = 0; k < areas.size(); ++k) {
    const Area &a = areas[k];
    const double cx = (a.west + a.east) / 2, cy = (a.south + a.north) / 2;
    if (insets) {
      // Wide enough for the area five times over, and never under 8 (GSI: 3) degrees across.
      const double least = kind.type == DATA_TYPE_GTOPO30 ? 8.0 : 3.0;
      double span =
          std::max({least, 5.0 * (a.east - a.west), 5.0 * (a.north - a.south) * inset_w / inset_h});
      double half_w = span / 2, half_h = span / 2 * inset_h / inset_w;
      const double lon0 = cx - half_w, lon1 = cx + half_w, lat0 = cy - half_h, lat1 = cy + half_h;
      draw_map(pic, kind, preview, ix, iy, inset_w, inset_h, lon0, lon1, lat1, lat0);
      const double grid_step = span <= 12.0 ? 1.0 : 5.0;
      draw_graticule(pic, ix, iy, inset_w, inset_h, lon0, lon1, lat1, lat0, grid_step);
      auto in_x = [&](double lon) {
        return ix + static_cast<int>(std::lround((lon - lon0) / (lon1 - lon0) * inset_w));
      };
      auto in_y = [&](double lat) {
        return iy + static_cast<int>(std::lround((lat1 - lat) / (lat1 - lat0) * inset_h));
      };
      pic.outline(in_x(a.west), in_y(a.north), in_x(a.east), in_y(a.south), kOutline, 3);
      pic.outline(ix - 1, iy - 1, ix + inset_w, iy + inset_h, {200, 200, 200}, 1);
      const std::string where = degrees_text(cx, 'E', 'W') + " " + degrees_text(cy, 'N', 'S');
      pic.text(ix, iy - 44, a.label, {235, 235, 235}, 2);
      pic.text(ix, iy - 22, where + ", grid lines every " + (grid_step == 1.0 ? "1" : "5") + " deg",
               {190, 190, 190}, 2);
    }

    // On the map: the area itself, a ring that finds it when it is small, its name, and a
    // line to its inset.
    const int x0 = map_x(a.west), x1 = std::max(map_x(a.east), x0 + 3);
    const int y0 = map_y(a.north), y1 = std::max(map_y(a.south), y0 + 3);
    pic.outline(x0 - 2, y0 - 2, x1 + 2, y1 + 2, kOutline, 3);
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const bool small = x1 - x0 < 30 && y1 - y0 < 30;
    if (small) {
      for (int deg = 0; deg < 360; ++deg) {
        double t = deg * M_PI / 180;
        for (int radius : {22, 23})
          pic.set(mx + static_cast<int>(radius * std::cos(t)),
                  my + static_cast<int>(radius * std::sin(t)), kOutline);
      }
    }
    // The name beside the ring (or above the outline), on the side with room for it.
    const int name_w = Picture::text_width(a.label, 2);
    int name_x = small ? mx + 28 : x0;
    int name_y = small ? my - 8 : y0 - 26;
    if (name_x + name_w >= map_w) name_x = small ? mx - 28 - name_w : map_w - name_w - 4;
    pic.label(name_x, name_y, a.label, {255, 255, 255}, 2);
    if (insets) {
      pic.line(mx, small ? my + 23 : y1 + 2, ix + inset_w / 2, iy - 48, {255, 120, 120}, 1);
      ix += inset_w + inset_gap;
    }
  }

  if (!pic.save_png(out_path, &error)) {
    std::fprintf(stderr, "render-preview: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d x %d map of %s\n", out_path.c_str(), pic.width, pic.height,
              preview_path.c_str());
  return 0;
}
