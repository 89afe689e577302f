/*
 * run_report.h - the "Orogena Run Report" service (lw_host.h): the module's account of a run
 * goes to the current host, which keeps it (Host::last_report, Host::last_caps) and, when the
 * run built a mesh, gives it to the mesh (mesh_origin.h) for the saved files to name. The
 * texture the report names is the only way the host learns which image a run wrote: the mesh
 * takes it when the activation ends (Host::end_activation).
 */
#ifndef MODELER_SERVICES_RUN_REPORT_H
#define MODELER_SERVICES_RUN_REPORT_H

#include "orogena/host/lw_host.h"

namespace modeler {

/* What the panels' caps made of the grid and texture resolution, as the module says. */
struct RunCaps {
  bool known = false;                 /* false until a report of version 2 or later came */
  int grid_min = 0, grid_max = 0;     /* the points a side the area panel holds */
  int panel_cols = 0, panel_rows = 0; /* the grid the panel held at OK */
  int grid_cols = 0, grid_rows = 0;   /* the grid the run used */
  int data_cols = -1, data_rows = -1; /* source samples in the area; -1 unknown */
  int panel_texture_size = 0;         /* "Texture resolution" at OK */
  int texture_size = 0;               /* the texture written, pixels a side; 0 none */
};

LWRunReportFuncs *run_report_services();

}  // namespace modeler

#endif
