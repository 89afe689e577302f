/*
 * host.h - the host stand-in's services, as one object.
 *
 * A Host answers a loaded module's global function with the services of lw_host.h:
 *
 *   "Info Messages 2"       messages, shown by the front
 *   "LWPanelServices"       classic panels (services/panels.h)
 *   "RasterServices"        off-screen RGB rasters (services/rasters.h)
 *   "LWXPanel"              form panels (services/xpanel.h)
 *   "LWM: Dynamic Monitor"  progress, shown by the front
 *   "Directory Info"        "Images": the images directory given to the host
 *   "Orogena Run Report"    what a run made (services/run_report.h), kept as last_report
 *
 * and gives each activation a command record whose editBegin opens a mesh edit on the host's
 * own mesh (modeler/mesh/host_mesh.h). Unknown names, and names withheld with
 * withhold_service (to play a host that lacks a service), get null.
 *
 * The module calls plain C functions with no data word of the host's, so the services act on
 * the one current Host: constructing a Host makes it current (one at a time), destroying it
 * releases whatever the module left (panels, rasters, form panels, monitors).
 *
 *   BatchFront front(...);
 *   Host host(front, images_dir);
 *   module.activate(server, 3, host.global_function(), host.command());
 *   host.end_activation();
 */
#ifndef MODELER_SERVICES_HOST_H
#define MODELER_SERVICES_HOST_H

#include <set>
#include <string>

#include "modeler/mesh/host_mesh.h"
#include "modeler/mesh/mesh_origin.h"
#include "modeler/services/front.h"
#include "modeler/services/run_report.h"
#include "orogena/host/lw_host.h"

namespace modeler {

class Host {
 public:
  Host(Front &front, std::string images_dir);
  ~Host();
  Host(const Host &) = delete;
  Host &operator=(const Host &) = delete;

  // From now on the global function gives null for this service name.
  void withhold_service(const std::string &name);

  LWGlobalFunc *global_function() const;
  LWModCommand *command() { return &command_; }
  HostMesh *mesh() { return mesh_; }
  Front &front() { return front_; }
  const std::string &images_dir() const { return images_dir_; }

  // After each activation: releases what only lived for it (monitors), and hands the mesh
  // the texture the run reported writing, so that saved meshes use it. A run that reported
  // none (or a host without the report service) leaves the mesh's texture as it was.
  void end_activation();

  void *service(const char *name) const;

  // The last run's report through "Orogena Run Report"; known is false until one came.
  void remember_report(const MeshOrigin &report);
  const MeshOrigin &last_report() const { return last_report_; }
  void remember_caps(const RunCaps &caps) { last_caps_ = caps; }
  const RunCaps &last_caps() const { return last_caps_; }

 private:
  Front &front_;
  std::string images_dir_;
  std::set<std::string> withheld_;
  HostMesh *mesh_;
  std::string reported_texture_; /* the texture this activation's report named */
  MeshOrigin last_report_;
  RunCaps last_caps_;
  LWModCommand command_;
};

// The host the module's calls act on; null when none exists.
Host *current_host();

// Services record accessors of the other service files.
LWMessageFuncs *message_services();
LWMonitorFuncs *monitor_services();
void release_monitors();

}  // namespace modeler

#endif
