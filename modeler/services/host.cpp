#include "modeler/services/host.h"

#include <unistd.h>

#include <cstring>

#include "modeler/services/panels.h"
#include "modeler/services/rasters.h"
#include "modeler/services/run_report.h"
#include "modeler/services/xpanel.h"
#include "platform/key_state.h"
#include "platform/paths.h"

namespace modeler {

namespace {

Host *g_current = nullptr;

void *global_entry(const char *service, int use_mode) {
  (void)use_mode;
  if (g_current == nullptr || service == nullptr) return nullptr;
  return g_current->service(service);
}

const char *directory_info(const char *kind) {
  if (g_current == nullptr || kind == nullptr) return nullptr;
  // The pointer leads into the host's own string, so it must not be used after the host is gone.
  if (std::strcmp(kind, "Images") == 0) return g_current->images_dir().c_str();
  return nullptr;
}

int key_state_source(int virtual_key) {
  // Any true answer becomes 1, and with no host every key counts as up.
  return g_current != nullptr && g_current->front().key_down(virtual_key) ? 1 : 0;
}

// editBegin carries no word of the host's: the edit goes to the current host's mesh.
MeshEditOp *edit_begin(int point_buffer, int polygon_buffer, int selection_mode) {
  if (g_current == nullptr) return nullptr;
  return mesh_edit_begin(g_current->mesh(), point_buffer, polygon_buffer, selection_mode);
}

}  // namespace

Host *current_host() {
  return g_current;
}

Host::Host(Front &front, std::string images_dir)
    : front_(front), images_dir_(std::move(images_dir)), mesh_(mesh_create()), command_() {
  g_current = this;
  command_.data = mesh_;
  command_.argument = "";
  command_.editBegin = edit_begin;
  platform_set_key_state_source(key_state_source);
}

// The key source goes first, so no key query can reach a host being taken apart. The host stays
// current until the end because releasing a running monitor still calls monitor_end on its front.
Host::~Host() {
  platform_set_key_state_source(nullptr);
  destroy_all_xpanels();
  destroy_all_panels();
  destroy_all_rasters();
  release_monitors();
  mesh_destroy(mesh_);
  if (g_current == this) g_current = nullptr;
}

void Host::withhold_service(const std::string &name) {
  withheld_.insert(name);
}

LWGlobalFunc *Host::global_function() const {
  return global_entry;
}

void Host::end_activation() {
  release_monitors();
  std::string path;
  path.swap(reported_texture_);
  if (path.empty()) return;
  // Kept absolute: a later save may run from another folder.
  if (!platform_path_is_absolute(path.c_str())) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
#ifdef _WIN32
    for (char &c : path)
      if (c == '\\') c = '/';  // one separator in the path a material library names
#endif
  }
  mesh_set_texture(mesh_, path);
}

void Host::remember_report(const MeshOrigin &report) {
  last_report_ = report;
  reported_texture_ = report.texture_path;
}

void *Host::service(const char *name) const {
  if (withheld_.count(name) != 0) return nullptr;
  if (std::strcmp(name, LWMESSAGEFUNCS_GLOBAL) == 0) return message_services();
  if (std::strcmp(name, LWPANELFUNCS_GLOBAL) == 0) return panel_services();
  if (std::strcmp(name, LWDYNAMONFUNCS_GLOBAL) == 0) return monitor_services();
  if (std::strcmp(name, LWDIRINFOFUNC_GLOBAL) == 0) return reinterpret_cast<void *>(directory_info);
  if (std::strcmp(name, LWRASTERFUNCS_GLOBAL) == 0) return raster_services();
  if (std::strcmp(name, LWXPANELFUNCS_GLOBAL) == 0) return xpanel_services();
  if (std::strcmp(name, LWRUNREPORT_GLOBAL) == 0) return run_report_services();
  return nullptr;
}

}  // namespace modeler
