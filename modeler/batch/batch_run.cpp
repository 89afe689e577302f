#include "modeler/batch/batch_run.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "modeler/batch/batch_front.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/module_loader.h"
#include "modeler/services/host.h"

namespace modeler {

namespace {

int failure(const std::string &reason) {
  std::fprintf(stderr, "modeler: %s\n", reason.c_str());
  return 1;
}

std::string working_directory() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string(".");
}

}  // namespace

int run_batch(const HostOptions &options) {
  std::ifstream in(options.script_path, std::ios::binary);
  if (!in) {
    return failure("cannot read script " + options.script_path + ": " + std::strerror(errno));
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return failure("cannot read script " + options.script_path);
  return run_batch_text(options, text.str(), options.script_path);
}

int run_batch_text(const HostOptions &options, const std::string &script_text,
                   const std::string &script_name, MeshSummary *last_run) {
  /* --- The script, checked as a whole before anything runs --- */
  std::vector<Action> actions;
  std::string why;
  if (!parse_script(script_text, &actions, &why)) return failure(script_name + ": " + why);

  /* --- The module and its server --- */
  const std::string module_path =
      options.module_path.empty() ? default_module_path() : options.module_path;
  std::unique_ptr<Module> module = Module::load(module_path, &why);
  if (!module) return failure(why);
  const LWServerRecord *server =
      module->find_server(LW_CLASS_COMMAND_SEQUENCE, options.server_name.c_str());
  if (server == nullptr)
    return failure("module " + module_path + " has no " LW_CLASS_COMMAND_SEQUENCE " server \"" +
                   options.server_name + "\"");

  /* --- The script's runs --- */
  BatchFront front(std::move(actions));
  Host host(front, options.images_dir.empty() ? working_directory() : options.images_dir);
  for (const auto &name : options.withheld_services) host.withhold_service(name);

  int runs = 0;
  while (const Action *action = front.take_action()) {
    if (action->kind != ActionKind::run) {
      if (!front.top_level_action(*action)) break;
      continue;
    }
    const int line = action->line;
    const int rc =
        module->activate(*server, LW_COMMAND_VERSION, host.global_function(), host.command());
    host.end_activation();
    if (front.failed()) break;
    if (rc != 0)
      return failure(script_name + ": line " + std::to_string(line) +
                     ": run: the activation returned " + std::to_string(rc));
    const MeshSummary mesh = mesh_summary(host.mesh());
    std::printf("run %d: %zu points, %zu polygons\n", ++runs, mesh.points, mesh.polygons);
    if (last_run != nullptr) *last_run = mesh;
    std::fflush(stdout);
  }
  if (front.failed()) return failure(script_name + ": " + front.failure());

  /* --- The mesh --- */
  if (!options.save_path.empty() && !mesh_save(host.mesh(), options.save_path, &why))
    return failure("--save: " + why);
  return 0;
}

}  // namespace modeler
