#include "modeler/import/data_folder_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/file_id.h"

namespace modeler {

namespace {

// The import searches the data folder and four levels below it; looking two levels further
// finds a tree that was copied one or two folders too deep.
constexpr int k_search_levels = 4;
constexpr int k_look_levels = k_search_levels + 2;

bool digits(const std::string &s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

/* The folders a walk has been in, by identity: a link back up ends there. */
using FolderSet = std::set<std::pair<unsigned long long, unsigned long long>>;

bool first_visit(const std::string &folder, FolderSet *seen) {
  std::pair<unsigned long long, unsigned long long> id;
  if (platform_file_identity(folder.c_str(), &id.first, &id.second) != 0) return false;
  return seen->insert(id).second;
}

/* What a walk found; the first example of each. */
struct Findings {
  std::string wanted, other, lower_case, too_deep;
  int deep_level = 0;
};

void walk(const std::string &folder, int level, bool gsi, FolderSet *seen, Findings *f) {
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
      if (name[0] != '.' && level < k_look_levels && first_visit(path, seen))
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
    walk(sub, level + 1, gsi, seen, f);
  }
}

}  // namespace

bool is_gtopo30_tile_name(const std::string &n) {
  return n.size() == 11 && (n[0] == 'E' || n[0] == 'W') && digits(n, 1, 3) &&
         (n[4] == 'N' || n[4] == 'S') && digits(n, 5, 2) && n.compare(7, 4, ".DEM") == 0;
}

bool is_gsi_mesh_name(const std::string &n) {
  return n.size() == 10 && digits(n, 0, 6) && n.compare(6, 4, ".MEM") == 0;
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

  FolderSet seen;
  first_visit(dir, &seen);
  Findings f;
  std::string root = dir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  walk(root, 0, gsi, &seen, &f);
  if (!f.wanted.empty()) return true;

  const char *looked_for = gsi ? "no GSI mesh file (a name like 564042.MEM)"
                               : "no GTOPO30 tile (a name like E100N40.DEM)";
  *reason = std::string(looked_for) + " in '" + dir + "' or up to four folder levels below it";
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

}  // namespace modeler
