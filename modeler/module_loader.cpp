#include "modeler/module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/executable_path.h"

#if defined(__SANITIZE_ADDRESS__)
#define MODELER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MODELER_UNDER_ASAN 1
#endif
#endif

namespace modeler {

std::unique_ptr<Module> Module::load(const std::string &path, std::string *error) {
  auto fail = [&](const std::string &why) {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  // A bare name would be looked up along the library path; the host loads files.
  const std::string file = path.find_first_of("/\\") == std::string::npos ? "./" + path : path;
  // The loader's plain open would wait for ever on a FIFO; only a regular file is a module.
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail("cannot load module " + path + ": not a regular file");
  void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *why = dlerror();
    return fail("cannot load module " + path + ": " + (why != nullptr ? why : "unknown error"));
  }
  std::unique_ptr<Module> module(new Module());
  module->path_ = path;
  module->handle_ = handle;
  auto *descriptor = static_cast<LWModuleDescriptor *>(dlsym(handle, "_mod_descrip"));
  if (descriptor == nullptr) return fail("module " + path + " has no _mod_descrip");
  if (descriptor->sync_word != LW_MODULE_SYNC) {
    char line[160];
    std::snprintf(line, sizeof line, "wrong synchronisation word 0x%08X (expected 0x%08X)",
                  descriptor->sync_word, LW_MODULE_SYNC);
    return fail("module " + path + ": " + line);
  }
  if (descriptor->startup != nullptr) {
    module->server_data_ = descriptor->startup();
    if (module->server_data_ == nullptr) return fail("module " + path + ": startup failed");
  }
  module->descriptor_ = descriptor;
  return module;
}

Module::~Module() {
  if (descriptor_ != nullptr && descriptor_->shutdown != nullptr)
    descriptor_->shutdown(server_data_);
    // Under the leak checker the library stays mapped, so that a leak in it is named.
#if !defined(MODELER_UNDER_ASAN)
  if (handle_ != nullptr) dlclose(handle_);
#endif
}

// The record lies in the library's own table, so the pointer must not be used after this Module is
// destroyed.
const LWServerRecord *Module::find_server(const char *server_class, const char *name) const {
  if (descriptor_ == nullptr || descriptor_->servers == nullptr) return nullptr;
  // A null server_class ends the list. A matching record without an activate function is passed
  // over and the search goes on.
  for (const LWServerRecord *s = descriptor_->servers; s->server_class != nullptr; s++) {
    if (std::strcmp(s->server_class, server_class) == 0 && s->name != nullptr &&
        std::strcmp(s->name, name) == 0 && s->activate != nullptr)
      return s;
  }
  return nullptr;
}

int Module::activate(const LWServerRecord &server, int version, LWGlobalFunc *global, void *local) {
  return server.activate(version, global, local, server_data_);
}

std::string beside_executable(const std::string &name) {
  char exe[PATH_MAX];
  if (platform_executable_path(exe, sizeof exe) <= 0) return name;
  std::string dir(exe);
  const size_t slash = dir.rfind('/');
  return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/" + name;
}

std::string default_module_path() {
  return beside_executable(MODELER_MODULE_FILE);
}

}  // namespace modeler
