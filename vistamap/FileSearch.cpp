#include "vistamap/FileSearch.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <set>
#include <utility>

#include "forms/application.h"
#include "platform/dir_list.h"
#include "platform/file_id.h"
#include "platform/paths.h"
#include "vistamap/TextUtil.h"

namespace {

#ifdef _WIN32
// The Windows C runtime's listing has no entry types: the platform's listing says which
// entries are folders, and the folder's identity comes from the platform too.
enum { DT_UNKNOWN = 0, DT_DIR = 4, DT_LNK = 10, DT_REG = 8 };
using FolderId = std::pair<unsigned long long, unsigned long long>;
#else
using FolderId = std::pair<dev_t, ino_t>;
#endif

struct Walk {
  std::string wanted;  // in lower case
  const bool *stop;
  std::set<FolderId> walked;
};

struct Entry {
  std::string name;
  unsigned char type;
};

// The folder's entries, read whole and the folder closed again before any is looked at: the
// walk then holds one open folder at any depth, however deep the tree.
#ifdef _WIN32
bool list_folder(const std::string &folder, Walk &walk, std::vector<Entry> &entries) {
  std::string pattern = folder.empty() ? PLATFORM_SEP_STR : folder;
  FolderId id;
  if (platform_file_identity(pattern.c_str(), &id.first, &id.second) != 0) return false;
  if (!walk.walked.insert(id).second) return false;
  if (pattern.back() != '/' && pattern.back() != '\\') pattern += PLATFORM_SEP;
  pattern += "*.*";
  platform_dir_entry entry;
  platform_find *find = platform_find_first(pattern.c_str(), &entry);
  for (int more = find != nullptr ? 0 : 1; more == 0; more = platform_find_next(find, &entry)) {
    if (strcmp(entry.name, ".") == 0 || strcmp(entry.name, "..") == 0) continue;
    entries.push_back(
        Entry{entry.name, static_cast<unsigned char>(entry.is_dir != 0 ? DT_DIR : DT_REG)});
  }
  platform_find_close(find);
  return true;
}
#else
bool list_folder(const std::string &folder, Walk &walk, std::vector<Entry> &entries) {
  DIR *dir = opendir(folder.empty() ? PLATFORM_SEP_STR : folder.c_str());
  if (dir == nullptr) return false;
  struct stat st;
  bool fresh =
      fstat(dirfd(dir), &st) == 0 && walk.walked.insert(FolderId(st.st_dev, st.st_ino)).second;
  while (fresh) {
    struct dirent *entry = readdir(dir);
    if (entry == nullptr) break;
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    entries.push_back(Entry{entry->d_name, entry->d_type});
  }
  closedir(dir);
  return fresh;
}
#endif

// Depth first, in the order the system lists the entries: a folder met before a matching file
// is walked before that file is taken.
std::string find_in(Walk &walk, const std::string &folder) {
  std::vector<Entry> entries;
  if (!list_folder(folder, walk, entries)) return std::string();
  for (const Entry &entry : entries) {
    forms::Application->ProcessMessages();
    if (walk.stop != nullptr && *walk.stop) return std::string();
    std::string path = folder + PLATFORM_SEP + entry.name;
    bool is_folder = entry.type == DT_DIR;
    struct stat st;
    if (entry.type == DT_LNK || entry.type == DT_UNKNOWN)
      is_folder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (is_folder) {
      std::string result = find_in(walk, path);
      if (!result.empty() || (walk.stop != nullptr && *walk.stop)) return result;
    } else if (LowerASCII(entry.name) == walk.wanted) {
      return path;
    }
  }
  return std::string();
}

}  // namespace

std::string FindFileRecursive(const std::string &name, const std::string &folder,
                              const bool *stop) {
  Walk walk{LowerASCII(name), stop, {}};
  return find_in(walk, folder);
}

std::vector<std::string> ListFolder(const std::string &folder) {
  std::vector<std::string> names;
  DIR *dir = opendir(folder.empty() ? PLATFORM_SEP_STR : folder.c_str());
  if (dir == nullptr) return names;
  while (struct dirent *entry = readdir(dir))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  closedir(dir);
  return names;
}
