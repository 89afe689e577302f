// Wildcard directory listing over POSIX opendir/readdir.
#include "platform/dir_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/paths.h"

struct platform_find {
  DIR *dir = nullptr;
  std::string directory;  // as given, for stat of links; "" is the working directory
  std::string name_pattern;
};

namespace {

// '*' is any run of bytes, '?' any one byte, everything else itself, byte for byte.
bool glob_match(const char *pattern, const char *name) {
  const char *star = nullptr;
  const char *resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      pattern++;
      name++;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == '\0';
}

// A trailing ".*" also matches a name without any dot, as on the original platform: "*.*"
// is every entry, "DEM*.*" every entry that begins with "DEM".
bool name_matches(const std::string &pattern, const char *name) {
  if (glob_match(pattern.c_str(), name)) return true;
  size_t n = pattern.size();
  if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*') {
    std::string stem = pattern.substr(0, n - 2);
    return glob_match(stem.c_str(), name);
  }
  return false;
}

bool entry_is_dir(const platform_find &find, const dirent *d) {
#ifdef _DIRENT_HAVE_D_TYPE
  if (d->d_type == DT_DIR) return true;
  if (d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) return false;
#endif
  // Links count as what they point to; a dangling link is not a directory.
  std::string path = find.directory.empty() ? std::string(d->d_name) : find.directory + d->d_name;
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives the next entry whose name matches; false at the end of the listing.
bool next_match(platform_find &find, platform_dir_entry *entry) {
  while (const dirent *d = readdir(find.dir)) {
    size_t len = std::strlen(d->d_name);
    if (len >= PLATFORM_NAME_MAX) continue;  // cannot be handed on whole
    if (!name_matches(find.name_pattern, d->d_name)) continue;
    std::memcpy(entry->name, d->d_name, len + 1);
    entry->is_dir = entry_is_dir(find, d) ? 1 : 0;
    return true;
  }
  return false;
}

}  // namespace

extern "C" platform_find *platform_find_first(const char *pattern, platform_dir_entry *entry) {
  if (pattern == nullptr || entry == nullptr) return nullptr;
  const char *last_sep = std::strrchr(pattern, PLATFORM_SEP);
  auto *find = new (std::nothrow) platform_find;
  if (find == nullptr) return nullptr;
  if (last_sep != nullptr) {
    find->directory.assign(pattern, static_cast<size_t>(last_sep - pattern) + 1);
    find->name_pattern.assign(last_sep + 1);
  } else {
    find->name_pattern.assign(pattern);
  }
  find->dir = opendir(find->directory.empty() ? "." : find->directory.c_str());
  if (find->dir == nullptr || !next_match(*find, entry)) {
    platform_find_close(find);
    return nullptr;
  }
  return find;
}

extern "C" int platform_find_next(platform_find *find, platform_dir_entry *entry) {
  if (find == nullptr || entry == nullptr) return 1;
  return next_match(*find, entry) ? 0 : 1;
}

extern "C" void platform_find_close(platform_find *find) {
  if (find == nullptr) return;
  if (find->dir != nullptr) closedir(find->dir);
  delete find;
}
