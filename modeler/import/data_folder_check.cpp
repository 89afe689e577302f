#include "modeler/import/data_folder_check.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "formats/gsi_mesh.h"
#include "formats/gtopo30_world.h"
#include "orogena/host/orogena_facts.h"
#include "platform/file_id.h"

namespace modeler {

namespace {

// The module's search (orogena_facts.h); looking two levels further finds a tree that was
// copied one or two folders too deep.
constexpr int k_search_levels = OROGENA_SEARCH_LEVELS_BELOW;
// Levels count from 0 at the data folder itself, so a match at levels 0 to 4 is wanted and one at
// 5 or 6 is only too deep.
constexpr int k_look_levels = k_search_levels + 2;

// Running past the end of the string is a mismatch, so a short name is refused without reading
// outside it.
bool digits(const std::string &s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

std::string level_words(int n) {
  static const char *const words[] = {"zero", "one", "two",   "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
  return n >= 0 && n < 10 ? words[n] : std::to_string(n);
}

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

/* What a walk found; the first example of each. */
struct Findings {
  std::string wanted, other, lower_case, too_deep;
  int deep_level = 0;
};

// Folders entered, by identity (a link back up names the same folder), with the nearest
// level each was entered from.
using Seen = std::map<std::pair<unsigned long long, unsigned long long>, int>;

/* Records the folder at `level`; false when it was entered from as near or nearer before, as
 * the module's search passes it over then, or when it cannot be looked at. */
bool enter(Seen *seen, const std::string &folder, int level) {
  std::pair<unsigned long long, unsigned long long> key;
  if (platform_file_identity(folder.c_str(), &key.first, &key.second) != 0) return false;
  const auto at = seen->find(key);
  if (at != seen->end() && at->second <= level) return false;
  (*seen)[key] = level;
  return true;
}

void walk(const std::string &folder, int level, bool gsi, Seen *seen, Findings *f) {
  DIR *d = opendir(folder.c_str());
  if (d == nullptr) return;
  std::vector<std::string> subfolders;
  while (const dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (name[0] != OROGENA_SEARCH_HIDDEN_MARK && level < k_look_levels)
        subfolders.push_back(path);
      continue;
    }
    const bool exact = gsi ? is_gsi_mesh_name(name) : is_gtopo30_tile_name(name);
    if (exact && level <= k_search_levels) {
      f->wanted = path;
      break;
    }
    if (exact && f->too_deep.empty()) {
      f->too_deep = path;
      f->deep_level = level;
    }
    const bool other = gsi ? is_gtopo30_tile_name(name) : is_gsi_mesh_name(name);
    if (other && f->other.empty()) f->other = path;
    const std::string big = upper(name);
    const bool folded = name != big && (gsi ? is_gsi_mesh_name(big) : is_gtopo30_tile_name(big));
    if (folded && f->lower_case.empty()) f->lower_case = path;
  }
  closedir(d);
  for (const auto &sub : subfolders) {
    if (!f->wanted.empty()) return;
    if (enter(seen, sub, level + 1)) walk(sub, level + 1, gsi, seen, f);
  }
}

}  // namespace

// The names are the data sets' own (formats/), so a name is one of them exactly when the
// format writes it so.
bool is_gtopo30_tile_name(const std::string &n) {
  char name[16];
  for (const Gtopo30Tile &tile : gtopo30_tiles)
    if (gtopo30_tile_name(name, sizeof name, tile.west, tile.north) == 0 && n == name) return true;
  return false;
}

bool is_gsi_mesh_name(const std::string &n) {
  if (!digits(n, 0, GSI_MESH_CODE_WIDTH)) return false;
  // The code's digits: latitude code p, longitude code u, then a and b of the mesh in it.
  const int p = std::stoi(n.substr(0, 2)), u = std::stoi(n.substr(2, 2));
  const int a = n[4] - '0', b = n[5] - '0';
  if (a >= GSI_MESH_SUBDIVISIONS || b >= GSI_MESH_SUBDIVISIONS) return false;
  char name[32];
  return gsi_mesh_file_name(name, sizeof name, gsi_mesh_x(u, b), gsi_mesh_y(p, a)) == 0 &&
         n == name;
}

std::string search_depth_text() {
  return "up to " + level_words(k_search_levels) + " folder levels below it";
}

bool check_data_folder(const std::string &dir, bool gsi, std::string *reason) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    *reason = "no folder '" + dir + "' (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *reason = "'" + dir + "' is a file, not a folder";
    return false;
  }
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) {
    *reason = "cannot read folder '" + dir + "': " + std::strerror(errno);
    return false;
  }
  closedir(d);

  Seen seen;
  enter(&seen, dir, 0);
  Findings f;
  std::string root = dir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  walk(root, 0, gsi, &seen, &f);
  if (!f.wanted.empty()) return true;

  const char *looked_for = gsi ? "no GSI mesh file (a name like 564042.MEM)"
                               : "no GTOPO30 tile (a name like E100N40.DEM)";
  *reason = std::string(looked_for) + " in '" + dir + "' or " + search_depth_text();
  if (!f.other.empty())
    *reason += "; it holds " + std::string(gsi ? "GTOPO30 tiles" : "GSI mesh files") + " (" +
               f.other + "): use --type " + (gsi ? "gtopo30" : "gsi");
  else if (!f.lower_case.empty())
    *reason += "; it holds " + f.lower_case +
               ", whose name is not in upper case: the import looks for the names as "
               "distributed (rename to upper case)";
  else if (!f.too_deep.empty())
    *reason += "; " + f.too_deep + " is " + std::to_string(f.deep_level) +
               " levels below it, deeper than the import looks: give a folder nearer to it";
  return false;
}

bool check_raster_data_set(const std::string &path, std::string *reason) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *reason = "no folder or file '" + path + "' (" + std::strerror(errno) + ")";
    return false;
  }
  if (access(path.c_str(), S_ISDIR(st.st_mode) ? R_OK | X_OK : R_OK) != 0) {
    *reason = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace modeler
