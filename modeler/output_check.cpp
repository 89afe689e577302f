/*
 * Each check looks at the file system and returns at the first failure, so the reason describes
 * one problem and stays untouched on success. The folder part of the path is tested first, then
 * the path itself, and the rights last, because which right matters depends on whether the file
 * already exists. The mesh variant puts a test of the extension in front and then hands over to
 * the general check.
 */
#include "modeler/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "modeler/mesh/host_mesh.h"
#include "platform/exit_codes.h"

namespace modeler {

namespace {

std::string folder_of(const std::string &path) {
  // The last slash decides: "a/b.obj" gives "a", "/b.obj" gives "/" rather than an empty name, and
  // a bare "b.obj" gives ".", the working folder.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int check_output_file(const std::string &path, std::string *reason) {
  const std::string folder = folder_of(path);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    *reason = "'" + path + "': no folder '" + folder + "' (" + std::strerror(errno) + ")";
    return EXIT_OUTPUT_ERROR;
  }
  if (!S_ISDIR(st.st_mode)) {
    *reason = "'" + path + "': '" + folder + "' is not a folder";
    return EXIT_OUTPUT_ERROR;
  }
  // This reuses st, so the folder's details are gone from here on. After a failed stat its
  // contents mean nothing, which is why later tests of st ask for exists first.
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    *reason = "'" + path + "' is a folder";
    return EXIT_OUTPUT_ERROR;
  }
  if (exists && access(path.c_str(), W_OK) != 0) {
    *reason = "cannot write '" + path + "': " + std::strerror(errno);
    return EXIT_OUTPUT_ERROR;
  }
  // A file the user may write in a folder that takes no new file is still written (in place,
  // through the temporary folder); a new file needs the folder.
  if (!exists && access(folder.c_str(), W_OK | X_OK) != 0) {
    *reason = "cannot write into folder '" + folder + "': " + std::strerror(errno);
    return EXIT_OUTPUT_ERROR;
  }
  return EXIT_DONE;
}

int check_save_path(const std::string &path, std::string *reason) {
  if (!mesh_save_format_known(path)) {
    *reason = "'" + path + "': the mesh formats are " + mesh_save_formats() +
              " (chosen by the extension)";
    return EXIT_USAGE;
  }
  return check_output_file(path, reason);
}

}  // namespace modeler
