#include "vistamap/FileUtil.h"

#include <dirent.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>
#include <vector>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "platform/dir_list.h"
#include "platform/executable_path.h"
#include "platform/file_id.h"
#include "platform/paths.h"

std::string StripTrailingBackslash(const std::string &path) {
  if (!path.empty() && strchr(PLATFORM_SEPS, path.back()) != nullptr)
    return path.substr(0, path.size() - 1);
  return path;
}

int32_t RoundHalfAway(double x) {
  // Shifting by half and cutting toward zero takes 2.5 to 3 and -2.5 to -3.
  double r = x >= 0 ? trunc(x + 0.5) : trunc(x - 0.5);
  // Written as a negated range test so that NaN, for which both comparisons are false, raises too
  // instead of reaching the cast.
  if (!(r >= static_cast<double>(INT32_MIN) && r <= static_cast<double>(INT32_MAX)))
    throw forms::ERangeError("Range check error");
  return static_cast<int32_t>(r);
}

namespace {

// A plain range test instead of tolower, so the locale has no say and the bytes of UTF-8 names
// stay intact.
char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(const std::string &text) {
  std::string out = text;
  for (char &c : out) c = lower_ascii(c);
  return out;
}

#ifdef _WIN32
// The Windows C runtime's listing has no entry types: the platform's listing says which
// entries are folders, and the folder's identity comes from the platform too.
enum { DT_UNKNOWN = 0, DT_DIR = 4, DT_LNK = 10, DT_REG = 8 };
using FolderId = std::pair<unsigned long long, unsigned long long>;
#else
using FolderId = std::pair<dev_t, ino_t>;
#endif

// State of one search. Folders are remembered by device and inode together, as an inode number is
// unique only within its file system.
struct Walk {
  std::string wanted;  // in lower case
  const bool *stop;
  std::set<FolderId> walked;
};

struct Entry {
  std::string name;
  // The d_type from readdir, which describes a link itself and may be DT_UNKNOWN.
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
    // Messages are pumped before the flag is tested, so a stop set by a handler takes effect
    // before this entry is looked at.
    forms::Application->ProcessMessages();
    if (walk.stop != nullptr && *walk.stop) return std::string();
    std::string path = folder + PLATFORM_SEP + entry.name;
    bool is_folder = entry.type == DT_DIR;
    struct stat st;
    // stat follows the link, and settles the type where the file system gave none. A link whose
    // target is gone counts as no folder.
    if (entry.type == DT_LNK || entry.type == DT_UNKNOWN)
      is_folder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (is_folder) {
      std::string result = find_in(walk, path);
      // An empty result can mean "not here" or "stopped"; testing the flag again lets a stop
      // unwind through all the levels. A folder is only entered, so one that bears the wanted name
      // is not itself a match.
      if (!result.empty() || (walk.stop != nullptr && *walk.stop)) return result;
    } else if (lower_ascii(entry.name) == walk.wanted) {
      return path;
    }
  }
  return std::string();
}

}  // namespace

std::string FindFileRecursive(const std::string &name, const std::string &folder,
                              const bool *stop) {
  Walk walk{lower_ascii(name), stop, {}};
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

std::string LowerASCII(const std::string &text) {
  return lower_ascii(text);
}

std::string ExtractFolderPart(const std::string &path) {
  size_t cut = path.find_last_of(PLATFORM_SEPS);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  int n = platform_executable_path(buffer.data(), buffer.size());
  if (n <= 0) return std::string(".") + PLATFORM_SEP;
  return ExtractFolderPart(std::string(buffer.data(), static_cast<size_t>(n)));
}

bool DirectoryExists(const std::string &path) {
  struct stat st;
  return stat(path.empty() ? PLATFORM_SEP_STR : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string &path) {
  struct stat st;
  // Anything that exists and is no folder passes, devices included. An empty path fails here,
  // unlike in DirectoryExists.
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string Format(const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  int needed = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (needed > 0) {
    // vsnprintf counts without the terminating zero, hence one byte more. A length of 0 skips this
    // block and returns an empty string.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    int written = vsnprintf(buffer.data(), buffer.size(), format, again);
    if (written == needed) out.assign(buffer.data(), static_cast<size_t>(written));
  }
  va_end(again);
  if (needed < 0) throw forms::EConvertError(std::string("Format '") + format + "' invalid");
  return out;
}

std::string GetDrivesFolderPath() {
  return std::string();
}

bool BrowseForFolder(std::string &path) {
  forms::TFolderBrowser browser;
  browser.Title = "Select a folder.";
  browser.OnlyFileSystemDirs = true;
  browser.StatusText = true;
  browser.Callback = BrowseCallback;
  browser.Data = path;
  // The choice lands in a local first, so cancelling leaves path as it was.
  std::string chosen;
  if (!browser.Execute(chosen)) return false;
  path = chosen;
  return true;
}

int BrowseCallback(forms::TFolderBrowser *window, unsigned message, const std::string &item,
                   const std::string &data) {
  if (message == forms::BFFM_INITIALIZED) {
    window->SetSelection(data);
  } else if (message == forms::BFFM_SELCHANGED) {
    window->SetStatusLine(item);
  }
  return 0;
}
