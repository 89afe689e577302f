// make-sample-data: GTOPO30 tiles and GSI 50 m mesh files resampled from ETOPO5.
//
// Neither data set is on our machines, so the sample data is made from the real global relief
// that Debian ships (ETOPO5, 5 arc-minutes, about 9 km): bilinear resampling to the formats'
// grids. The terrain is real, its detail is not: a 30-arc-second tile or a 50 m mesh made this
// way is as smooth as the 5-minute source. The output says so in its README.txt.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/etopo5_reader.h"
#include "tools/folders.h"
#include "tools/gsi_mem_writer.h"
#include "tools/gtopo30_writer.h"
#include "tools/save_file.h"

namespace {

using namespace sample;

// Bumped whenever the output for the same options changes, so that caches are remade.
const char kFormatVersion[] = "2";

const char kUsage[] =
    "usage: make-sample-data [options]\n"
    "\n"
    "Makes GTOPO30-format tiles and GSI 50 m mesh files (.MEM) from ETOPO5, the real\n"
    "5-arc-minute global relief, by bilinear resampling. This is resampled ETOPO5, not\n"
    "original GTOPO30 or GSI data: the terrain is real, its detail is 5 arc-minutes.\n"
    "\n"
    "  --out DIR           output folder (default sample-data); it receives\n"
    "                      DIR/gtopo30/W020N90.DEM (+ .HDR) and DIR/gsi/50M2/DATA/5640/564042.MEM\n"
    "  --etopo5 FILE       the ETOPO5 netCDF file\n"
    "                      (default /usr/share/ferret-vis/data/etopo5.cdf)\n"
    "  --tiles LIST        GTOPO30 tiles to write: comma-separated names (W020N90,E140N40),\n"
    "                      'all' for the 33 tiles, or 'none' (default W020N90,E100N40,E140N40)\n"
    "  --gsi-area LON LAT W H\n"
    "                      centre and widths in decimal degrees of the area whose GSI mesh\n"
    "                      files are written, as the importer looks for them\n"
    "                      (default 140.871111 38.220833 1 1); only meshes with land get a file\n"
    "  --no-gsi            write no GSI mesh files\n"
    "  --force             remake files that are already there\n"
    "  --help              this text\n";

// The defaults here are repeated by hand in kUsage, so a change to one needs the same change in
// the other.
struct Options {
  std::string out = "sample-data";
  std::string etopo5 = kDefaultEtopo5Path;
  std::string tiles = "W020N90,E100N40,E140N40";
  bool gsi = true;
  double gsi_area[4] = {140.871111, 38.220833, 1.0, 1.0};
  bool force = false;
};

bool parse_double(const char *text, double *value) {
  char *end = nullptr;
  *value = std::strtod(text, &end);
  // The three tests refuse text with no number at its start, text with something after the number
  // ("38.2N"), and infinities or NaN, including an overflow such as "1e999". The range checks in
  // main rely on this, as NaN would pass them all.
  return end != text && *end == '\0' && std::isfinite(*value);
}

// Returns the exit status for a bad command line, so main can return the call directly; failures
// while working exit with 1 instead.
int usage_error(const std::string &message) {
  std::fprintf(stderr, "make-sample-data: %s (see --help)\n", message.c_str());
  return 2;
}

// Keeps the order of the list, and keeps a repeated name twice. "none" and "all" count only in
// lower case and as the whole list, while tile names may be in any case. Spaces are not trimmed,
// so " E140N40" is refused. On failure *bad holds the refused name and *tiles the ones before it.
bool parse_tiles(const std::string &list, std::vector<TileSpec> *tiles, std::string *bad) {
  tiles->clear();
  if (list == "none") return true;
  if (list == "all") {
    *tiles = tile_specs();
    return true;
  }
  std::stringstream in(list);
  std::string name;
  // An empty list gives no tiles, like "none", and a trailing comma is harmless, but an empty name
  // between two commas matches no tile and is refused.
  while (std::getline(in, name, ',')) {
    TileSpec tile;
    if (!find_gtopo30_tile(name, &tile)) {
      *bad = name;
      return false;
    }
    tiles->push_back(tile);
  }
  return true;
}

// The exact size is compared so that a truncated or differently shaped file counts as missing. A
// folder of that name fails the regular-file test.
bool file_has_size(const std::string &path, long long size) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size;
}

bool file_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const long long kMemFileSize = GSI_MESH_FILE_SIZE;

/* What the cached files were made from: the options and the source file's identity. */
std::string stamp_text(const Options &opt) {
  // The size and modification time stand for the source's contents, so replacing the file changes
  // the stamp without having to read it. Both stay 0 when the file cannot be examined. The tile
  // list and mesh area are not in the stamp: asking for one more tile must not make the existing
  // ones stale.
  struct stat st;
  long long size = 0, mtime = 0;
  if (stat(opt.etopo5.c_str(), &st) == 0) {
    size = st.st_size;
    mtime = st.st_mtime;
  }
  char text[512];
  int n = std::snprintf(text, sizeof text, "format %s\nsource %s %lld %lld\n", kFormatVersion,
                        opt.etopo5.c_str(), size, mtime);
  if (n < 0 || n >= static_cast<int>(sizeof text)) return std::string();
  return text;
}

// A file that cannot be opened reads as an empty string, just like an empty file; callers get no
// separate error.
std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool write_text(const std::string &path, const std::string &text, std::string *error) {
  SaveFile file;
  if (!file.open(path, error)) return false;
  file.write(text.data(), text.size());
  return file.commit(error);
}

const char kReadme[] =
    "SAMPLE DATA - RESAMPLED ETOPO5, NOT ORIGINAL GTOPO30 OR GSI DATA\n"
    "\n"
    "Every file below this folder was made by make-sample-data from ETOPO5, the\n"
    "5-arc-minute (about 9 km) global relief that Debian ships in ferret-datasets.\n"
    "The elevations were interpolated bilinearly onto the grids of the two formats:\n"
    "\n"
    "  gtopo30/   GTOPO30-format tiles (30 arc-seconds, big-endian 16-bit metres,\n"
    "             ocean -9999), each with an ESRI .HDR so that GDAL can open it\n"
    "  gsi/       GSI 50 m mesh files (.MEM) as on the three data discs: one folder\n"
    "             per disc, named by its volume label (50M1, 50M2, 50M3), and below\n"
    "             its DATA folder one folder per first-order mesh; tenths of a metre,\n"
    "             sea -9999. Meshes on no disc's ranges go below extra/.\n"
    "\n"
    "The terrain is real but has only the detail of its 5-minute source. A cell is sea\n"
    "when the interpolated relief is below half a metre, so land below sea level\n"
    "(the Caspian shore, polders) shows as sea. For real work, use the original data.\n";

}  // namespace

int main(int argc, char **argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument and moves i past it, or gives null at the end of the line. The
    // argument is taken whatever it looks like, so "--out --force" names a folder "--force".
    auto value = [&](const char *what) -> const char * {
      if (i + 1 >= argc) return nullptr;
      (void)what;
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--out") {
      const char *v = value("DIR");
      if (!v || !*v) return usage_error("--out needs a folder");
      opt.out = v;
    } else if (arg == "--etopo5") {
      const char *v = value("FILE");
      if (!v || !*v) return usage_error("--etopo5 needs a file");
      opt.etopo5 = v;
    } else if (arg == "--tiles") {
      const char *v = value("LIST");
      if (!v) return usage_error("--tiles needs a list");
      opt.tiles = v;
    } else if (arg == "--gsi-area") {
      // All four values must be present before any is read: with i at 1, the last one is argv[5],
      // so argc must be at least 6.
      if (i + 4 >= argc) return usage_error("--gsi-area needs LON LAT W H");
      for (int k = 0; k < 4; ++k)
        if (!parse_double(argv[++i], &opt.gsi_area[k]))
          return usage_error(std::string("--gsi-area: not a number: ") + argv[i]);
      // These are full widths, with half lying on each side of the centre.
      if (opt.gsi_area[2] <= 0 || opt.gsi_area[3] <= 0 || opt.gsi_area[2] > 30 ||
          opt.gsi_area[3] > 30)
        return usage_error("--gsi-area: widths must be above 0 and at most 30 degrees");
      // It is the edges that must lie in range, not just the centre: the default area runs from
      // 140.371111 to 141.371111 E and from 37.720833 to 38.720833 N. The west and south limits
      // are inclusive, the east and north ones are not.
      if (opt.gsi_area[0] - opt.gsi_area[2] / 2 < 100 ||
          opt.gsi_area[0] + opt.gsi_area[2] / 2 >= 200 ||
          opt.gsi_area[1] - opt.gsi_area[3] / 2 < 0 || opt.gsi_area[1] + opt.gsi_area[3] / 2 >= 66)
        return usage_error("--gsi-area: GSI meshes exist from 100 E to 200 E, 0 N to 66 N");
    } else if (arg == "--no-gsi") {
      opt.gsi = false;
    } else if (arg == "--force") {
      opt.force = true;
    } else {
      return usage_error("unknown argument: " + arg);
    }
  }
  std::vector<TileSpec> tiles;
  std::string bad;
  // Checked after the whole command line is read, so only the last --tiles counts, and before any
  // folder is made, so a mistyped name leaves the disk as it was.
  if (!parse_tiles(opt.tiles, &tiles, &bad)) return usage_error("--tiles: no such tile: " + bad);

  // A steady clock, so that setting the system time during the run cannot distort the duration
  // printed at the end.
  const auto started = std::chrono::steady_clock::now();
  std::string error;
  const std::string tile_dir = opt.out + "/gtopo30";
  const std::string gsi_dir = opt.out + "/gsi";
  if (!make_folders(opt.out, &error)) {
    std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
    return 1;
  }

  /* --- Cache: files made from the same source by the same version are kept --- */
  const std::string stamp_path = opt.out + "/.made-from";
  const std::string stamp = stamp_text(opt);
  // A mismatch drops the old stamp before any work starts. If the run then stops halfway, the next
  // one finds no stamp and does not take the mixture of old and new files for a finished set. With
  // a matching stamp the file stays, and only what is absent gets made.
  const bool cache_valid = !opt.force && read_text(stamp_path) == stamp;
  if (!cache_valid) std::remove(stamp_path.c_str());  // until everything is remade

  std::vector<TileSpec> tile_work;
  for (const TileSpec &t : tiles) {
    const std::string name = gtopo30_tile_name(t);
    const std::string base = tile_dir + "/" + name.substr(0, name.size() - 4);
    // A sample takes two bytes, so one square degree of 120 by 120 samples accounts for 28800
    // bytes of the expected size. The header is only checked for being there; if either file
    // fails, both are written again.
    if (!cache_valid || !file_has_size(base + ".DEM", 2LL * t.columns() * t.rows()) ||
        !file_exists(base + ".HDR"))
      tile_work.push_back(t);
  }
  std::vector<MeshIndex> meshes;
  if (opt.gsi)
    meshes = meshes_for_area(opt.gsi_area[0], opt.gsi_area[1], opt.gsi_area[2], opt.gsi_area[3]);
  const std::string mesh_list = opt.out + "/.gsi-meshes-checked";
  // Sea meshes have no file; the list of meshes already examined ("NAME land" or "NAME sea")
  // lets a second run skip them all.
  const bool meshes_cached = cache_valid && opt.gsi && [&] {
    std::string listed = read_text(mesh_list);
    for (const MeshIndex &m : meshes) {
      const std::string name = mem_file_name(m);
      // A sea mesh is settled by its list entry alone; demanding a file for it would make every
      // run with sea in its area start over.
      if (listed.find(name + " sea\n") != std::string::npos) continue;
      if (listed.find(name + " land\n") == std::string::npos ||
          !file_has_size(gsi_dir + "/" + mem_relative_path(m), kMemFileSize))
        return false;
    }
    return true;
  }();

  // Leaves before the relief is loaded, so a run with nothing to do needs only the file checks.
  // README.txt and the stamp are not rewritten here.
  if (tile_work.empty() && (meshes_cached || !opt.gsi)) {
    std::printf(
        "sample data up to date in %s/ (resampled ETOPO5, not original GTOPO30 or GSI data)\n",
        opt.out.c_str());
    return 0;
  }

  std::printf("making sample data in %s/ from %s\n", opt.out.c_str(), opt.etopo5.c_str());
  std::printf(
      "  this is resampled ETOPO5 (5-arc-minute relief), not original GTOPO30 or GSI data\n");
  // Output to a pipe or file is buffered in blocks; flushing shows these lines before the relief
  // is loaded rather than at the end.
  std::fflush(stdout);
  Relief relief;
  // Loaded once and shared by the tiles and the mesh files.
  if (!load_etopo5(opt.etopo5, &relief, &error)) {
    std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
    return 1;
  }

  /* --- GTOPO30 tiles --- */
  if (!tile_work.empty() && !make_folders(tile_dir, &error)) {
    std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
    return 1;
  }
  for (const TileSpec &t : tile_work) {
    TileStats stats;
    if (!write_gtopo30_tile(tile_dir, t, relief, &stats, &error)) {
      std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
      return 1;
    }
    // The share of land is computed in double. A tile that is all ocean reports the ocean mark as
    // its highest value.
    std::printf(
        "  %s/%s: %d x %d samples, %.1f%% land, highest %d m\n", tile_dir.c_str(),
        gtopo30_tile_name(t).c_str(), t.columns(), t.rows(),
        100.0 * static_cast<double>(stats.land) / (static_cast<double>(t.columns()) * t.rows()),
        stats.highest);
    std::fflush(stdout);
  }

  /* --- GSI mesh files of the area --- */
  if (opt.gsi && !meshes_cached) {
    int written = 0, sea = 0;
    std::string checked;
    // One grid on the heap serves all meshes in turn; both ways out of the loop, the error return
    // and the normal end, must delete it.
    MemGrid *grid = new MemGrid;
    for (const MeshIndex &m : meshes) {
      // A result of zero means the mesh has no land. It is still noted in the list, otherwise the
      // next run could not tell it from a mesh never examined.
      if (sample_mem_grid(relief, m, grid) == 0) {
        checked += mem_file_name(m) + " sea\n";
        ++sea;  // the data set has no file for a mesh without land
        continue;
      }
      checked += mem_file_name(m) + " land\n";
      const std::string path = gsi_dir + "/" + mem_relative_path(m);
      // Cutting the path at its last slash leaves the mesh's own folder, which has to exist before
      // the file can be opened.
      if (!make_folders(path.substr(0, path.rfind('/')), &error) ||
          !write_mem_file(path, m, *grid, &error)) {
        delete grid;
        std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
        return 1;
      }
      ++written;
    }
    delete grid;
    // Saved only after every mesh file has been written, so a failure above never leaves a new
    // list naming land files that were not made. It holds just this run's meshes, so going back to
    // an earlier area examines that area again.
    if (!write_text(mesh_list, checked, &error)) {
      std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
      return 1;
    }
    std::printf("  %s/: %d mesh files of the area %.6f E %.6f N, %g x %g deg (%d meshes all sea)\n",
                gsi_dir.c_str(), written, opt.gsi_area[0], opt.gsi_area[1], opt.gsi_area[2],
                opt.gsi_area[3], sea);
  }

  // The stamp comes last: its presence tells the next run that the steps before it succeeded. If
  // README.txt fails, the stamp is not written.
  if (!write_text(opt.out + "/README.txt", kReadme, &error) ||
      !write_text(stamp_path, stamp, &error)) {
    std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("sample data made in %.1f s (see %s/README.txt)\n", seconds, opt.out.c_str());
  return 0;
}
