/*
 * module_loader.h - loads a plug-in module the way the host does.
 *
 * load() opens the shared library, finds its exported module descriptor `_mod_descrip`,
 * checks the synchronisation word, and calls the module's startup; the Module's end calls
 * shutdown with startup's server data and closes the library. Servers are looked up by class
 * and name in the descriptor's list, and activated with the server data startup gave.
 *
 *   std::string why;
 *   auto module = Module::load("build/bin/orogena.so", &why);
 *   const LWServerRecord *server = module->find_server("CommandSequence", "Orogena");
 *   int rc = module->activate(*server, 3, global, local);
 */
#ifndef MODELER_MODULE_LOADER_H
#define MODELER_MODULE_LOADER_H

#include <memory>
#include <string>

#include "orogena/host/lw_host.h"

// The module's file name beside the host.
#ifdef _WIN32
#define MODELER_MODULE_FILE "orogena.dll"
#else
#define MODELER_MODULE_FILE "orogena.so"
#endif

namespace modeler {

class Module {
 public:
  // Null, with a one-line reason, when the library does not load, has no descriptor, has a
  // wrong synchronisation word, or its startup fails (returns null).
  static std::unique_ptr<Module> load(const std::string &path, std::string *error);
  ~Module();
  Module(const Module &) = delete;
  Module &operator=(const Module &) = delete;

  // The server record of that class and name, or null.
  const LWServerRecord *find_server(const char *server_class, const char *name) const;

  int activate(const LWServerRecord &server, int version, LWGlobalFunc *global, void *local);

  const std::string &path() const { return path_; }

 private:
  Module() = default;
  std::string path_;
  void *handle_ = nullptr;
  LWModuleDescriptor *descriptor_ = nullptr;
  void *server_data_ = nullptr;
};

// The default module: orogena.so beside the running executable.
std::string default_module_path();

// NAME in the folder of the running executable ("./NAME" when that cannot be known).
std::string beside_executable(const std::string &name);

}  // namespace modeler

#endif
