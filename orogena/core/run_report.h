/*
 * run_report.h - what a run made, told to a host that offers the "Orogena Run Report"
 * service (lw_host.h): the area, the grid after its caps, the mode and its projection, the
 * texture written. A host without the service is not asked anything more.
 */
#ifndef OROGENA_CORE_RUN_REPORT_H
#define OROGENA_CORE_RUN_REPORT_H

#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called once at the end of a run that read the data, whether it found any or not. */
void send_run_report(ImportContext *ctx, int mesh_built, int texture_written);

#ifdef __cplusplus
}
#endif

#endif
