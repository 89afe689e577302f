#include "vistamap/PathUtil.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/executable_path.h"
#include "platform/paths.h"

std::string StripTrailingBackslash(const std::string &path) {
  if (!path.empty() && strchr(PLATFORM_SEPS, path.back()) != nullptr)
    return path.substr(0, path.size() - 1);
  return path;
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
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
