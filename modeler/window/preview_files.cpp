#include "modeler/window/preview_files.h"

#include <sys/stat.h>

#include "formats/preview_file.h"

namespace modeler {

std::vector<std::string> missing_preview_files(const std::string &folder) {
  std::vector<std::string> missing;
  // Data types are numbered from 0 without gaps, so the list ends at the first type without a
  // name, and a data type added to formats/ joins by itself.
  for (int type = 0;; type++) {
    const char *name = preview_file_name(type);
    if (name == nullptr) break;
    struct stat st {};
    const std::string path = folder.empty() ? name : folder + "/" + name;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) missing.push_back(name);
  }
  return missing;
}

std::string join_names(const std::vector<std::string> &names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); i++) text += (i > 0 ? ", " : "") + names[i];
  return text;
}

}  // namespace modeler
