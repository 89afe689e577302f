// `modeler import`: the area panel played from the command line through the batch front.
#include "modeler/import/import_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modeler/batch/batch_run.h"
#include "modeler/host_options.h"
#include "modeler/import/import_args.h"
#include "modeler/import/import_script.h"
#include "modeler/mesh/host_mesh.h"

namespace {

namespace fs = std::filesystem;

int fail(const std::string &reason) {
  std::fprintf(stderr, "modeler import: %s\n", reason.c_str());
  return 1;
}

/* The mesh is saved into a fresh folder beside the target and moved into place only when the
 * run made something, so that a run without data never replaces a good mesh with an empty
 * one. The OBJ's material file keeps its name (it is named after the mesh), so its mtllib
 * line stays right after the move. */
class StagingFolder {
 public:
  bool create(const std::string &target, std::string *error) {
    fs::path t(target);
    parent_ = t.has_parent_path() ? t.parent_path().string() : std::string(".");
    name_ = t.filename().string();
    std::string pattern = parent_ + "/.modeler-import-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
      *error = "cannot write into " + parent_ + ": " + std::strerror(errno);
      return false;
    }
    folder_ = buf.data();
    return true;
  }
  ~StagingFolder() {
    if (!folder_.empty()) {
      std::error_code ec;
      fs::remove_all(folder_, ec);
    }
  }
  std::string staged_path() const { return folder_ + "/" + name_; }

  /* Moves every file the save wrote (the mesh and, for OBJ, its .mtl) beside the target. */
  bool commit(std::string *error) {
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder_, ec)) {
      const fs::path to = fs::path(parent_) / entry.path().filename();
      fs::rename(entry.path(), to, ec);
      if (ec) {
        *error = "cannot move the mesh into " + to.string() + ": " + ec.message();
        return false;
      }
    }
    if (ec) {
      *error = "cannot list " + folder_ + ": " + ec.message();
      return false;
    }
    return true;
  }

 private:
  std::string parent_, name_, folder_;
};

}  // namespace

int import_command_main(int argc, char **argv) {
  using namespace modeler;
  ImportRequest request;
  bool help = false;
  std::string error;
  // --show-script prints what would be typed, for a user who wants a batch script of their own.
  bool show_script = false;
  std::vector<char *> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--show-script") == 0)
      show_script = true;
    else
      args.push_back(argv[i]);
  }
  if (!parse_import_args(static_cast<int>(args.size()), args.data(), &request, &help, &error)) {
    std::fprintf(stderr, "modeler import: %s (see modeler import --help)\n", error.c_str());
    return 2;
  }
  if (help) {
    std::fputs(import_usage(), stdout);
    return 0;
  }
  const std::string script = import_script(request);
  if (show_script) {
    std::fputs(script.c_str(), stdout);
    return 0;
  }

  StagingFolder staging;
  if (!staging.create(request.save_path, &error)) return fail(error);
  HostOptions options;
  options.save_path = staging.staged_path();
  options.images_dir = request.images_dir;
  options.module_path = request.module_path;
  MeshSummary mesh;
  const auto started = std::chrono::steady_clock::now();
  const int status = run_batch_text(options, script, "modeler import", &mesh);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (status != 0) return status;
  if (mesh.points == 0)
    return fail("no mesh was made (no data in the area, or the import was cancelled); " +
                request.save_path + " was not written");
  if (!staging.commit(&error)) return fail(error);

  /* --- What was made --- */
  std::string surfaces, maps;
  for (const auto &s : mesh.surfaces)
    surfaces += (surfaces.empty() ? "" : ", ") + s.first + " " + std::to_string(s.second);
  for (const auto &m : mesh.vertex_maps) maps += (maps.empty() ? "" : ", ") + m;
  std::printf("imported %zu points and %zu polygons in %.2f s\n", mesh.points, mesh.polygons,
              seconds);
  if (!surfaces.empty()) std::printf("  surfaces: %s\n", surfaces.c_str());
  if (!maps.empty()) std::printf("  vertex maps: %s\n", maps.c_str());
  std::printf("  saved %s\n", request.save_path.c_str());
  return 0;
}
