#include "modeler/host_start.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "modeler/mesh/host_mesh.h"

namespace modeler {

bool start_module(const HostOptions &options, const std::string &program, HostStart *start) {
  std::string why;
  const std::string module_path =
      options.module_path.empty() ? default_module_path() : options.module_path;
  // When loading works but the server lookup below fails, start->module stays set, so a caller
  // must go by the return value.
  start->module = Module::load(module_path, &why);
  if (!start->module) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    return false;
  }
  start->server =
      start->module->find_server(LW_CLASS_COMMAND_SEQUENCE, options.server_name.c_str());
  if (start->server == nullptr) {
    std::fprintf(stderr, "%s: module %s has no " LW_CLASS_COMMAND_SEQUENCE " server \"%s\"\n",
                 program.c_str(), module_path.c_str(), options.server_name.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<Host> start_host(Front &front, const HostOptions &options) {
  auto host = std::make_unique<Host>(
      front, options.images_dir.empty() ? working_directory() : options.images_dir);
  MeshSaveOptions save_options;
  save_options.stl_base_depth = options.stl_base_depth;
  save_options.print_size_mm = options.print_size_mm;
  save_options.base_mm = options.base_mm;
  save_options.bands = options.bands;
  mesh_set_save_options(host->mesh(), save_options);
  for (const auto &name : options.withheld_services) host->withhold_service(name);
  return host;
}

std::string working_directory() {
  char buf[PATH_MAX];
  std::string folder = getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string(".");
#ifdef _WIN32
  for (char &c : folder)
    if (c == '\\') c = '/';  // one separator in the paths the host hands on
#endif
  return folder;
}

}  // namespace modeler
