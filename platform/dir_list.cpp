// Wildcard directory listing over POSIX opendir/readdir.
#include "platform/dir_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/paths.h"

// Plain C storage throughout: libplatform is loaded by the host and every module, and a
// C++ runtime in it would cost each of them its load at start-up.
struct platform_find {
  DIR *dir;
  char *name_pattern;
};

namespace {

// '*' is any run of bytes, '?' any one byte, everything else itself, byte for byte; the
// pattern is the `length` bytes at `pattern`.
bool glob_match(const char *pattern, size_t length, const char *name) {
  const char *const end = pattern + length;
  const char *star = nullptr;
  const char *resume = nullptr;
  while (*name != '\0') {
    if (pattern != end && *pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (pattern != end && (*pattern == '?' || *pattern == *name)) {
      pattern++;
      name++;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (pattern != end && *pattern == '*') pattern++;
  return pattern == end;
}

// A trailing ".*" also matches a name without any dot, as on the original platform: "*.*"
// is every entry, "DEM*.*" every entry that begins with "DEM".
bool name_matches(const char *pattern, const char *name) {
  const size_t n = std::strlen(pattern);
  if (glob_match(pattern, n, name)) return true;
  return n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' &&
         glob_match(pattern, n - 2, name);
}

bool entry_is_dir(const platform_find &find, const dirent *d) {
#ifdef _DIRENT_HAVE_D_TYPE
  if (d->d_type == DT_DIR) return true;
  if (d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) return false;
#endif
  // Links count as what they point to; a dangling link is not a directory. The name is looked
  // up in the open listing's folder, so no path need be put together.
  struct stat st;
  return fstatat(dirfd(find.dir), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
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
  auto *find = static_cast<platform_find *>(std::calloc(1, sizeof(platform_find)));
  if (find == nullptr) return nullptr;
  // The folder as given, up to and with its last separator; none is the working directory.
  const size_t dir_len = last_sep != nullptr ? static_cast<size_t>(last_sep - pattern) + 1 : 0;
  char *directory = dir_len != 0 ? strndup(pattern, dir_len) : nullptr;
  find->name_pattern = strdup(pattern + dir_len);
  if ((dir_len != 0 && directory == nullptr) || find->name_pattern == nullptr) {
    std::free(directory);
    platform_find_close(find);
    return nullptr;
  }
  find->dir = opendir(directory != nullptr ? directory : ".");
  std::free(directory);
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
  std::free(find->name_pattern);
  std::free(find);
}
