/*
 * batch_run.h - the batch host from start to end.
 *
 * Reads and checks the script, loads the module, activates its "CommandSequence" server once
 * per `run` line in one process (so the module's settings carry from run to run), prints a
 * summary of the host's mesh after each run, and saves the mesh at the end when asked.
 * Returns the process exit status: 0 when the script ran to its end, 1 with a one-line reason
 * on stderr for a bad script line, a module that does not load or has no such server, a failed
 * save, or an activation that returned non-zero.
 */
#ifndef MODELER_BATCH_BATCH_RUN_H
#define MODELER_BATCH_BATCH_RUN_H

#include <string>

#include "modeler/host_options.h"
#include "modeler/mesh/host_mesh.h"

namespace modeler {

int run_batch(const HostOptions &options);

// The same with the script given as text; `script_name` is how reasons name it. When
// `last_run` is given it receives the summary of the mesh after the last run.
int run_batch_text(const HostOptions &options, const std::string &script_text,
                   const std::string &script_name, MeshSummary *last_run = nullptr);

}  // namespace modeler

#endif
