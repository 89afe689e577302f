/*
 * run_report.h - the "Orogena Run Report" service (lw_host.h): the module's account of a run
 * goes to the current host, which keeps it (Host::last_report) and, when the run built a
 * mesh, gives it to the mesh (mesh_origin.h) for the saved files to name.
 */
#ifndef MODELER_SERVICES_RUN_REPORT_H
#define MODELER_SERVICES_RUN_REPORT_H

#include "orogena/host/lw_host.h"

namespace modeler {

LWRunReportFuncs *run_report_services();

}  // namespace modeler

#endif
