/*
 * batch_run.h - the batch host from start to end.
 *
 * Reads and checks the script, loads the module, activates its "CommandSequence" server once
 * per `run` line in one process (so the module's settings carry from run to run), prints a
 * summary of the host's mesh after each run, and saves the mesh at the end when asked.
 *
 * Returns the process exit status (platform/exit_codes.h), with a one-line reason on stderr
 * for anything but EXIT_DONE:
 *   EXIT_DONE          the script ran to its end, and the mesh was saved when asked;
 *   EXIT_NOTHING_MADE  a run's command failed, or a save was asked and the mesh is empty
 *                      (the file at the save path is left as it was);
 *   EXIT_USAGE         the save path names no format the host saves;
 *   EXIT_INPUT_ERROR   the script cannot be read, has a bad line or an action that cannot be
 *                      carried out; the module does not load or has no such server; the
 *                      data files a run needed could not be read (see below);
 *   EXIT_OUTPUT_ERROR  the save path's folder takes no file, or the save failed;
 *   EXIT_OUT_OF_MEMORY the plug-in said "Memory Allocate Error." (or the host ran out).
 * A save asked for after a run whose data files could not be read (the plug-in named them)
 * and that made no mesh is EXIT_INPUT_ERROR.
 * The save path is checked before the script runs.
 */
#ifndef MODELER_BATCH_BATCH_RUN_H
#define MODELER_BATCH_BATCH_RUN_H

#include <functional>
#include <string>

#include "modeler/batch/batch_front.h"
#include "modeler/host_options.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/services/run_report.h"

namespace modeler {

/* What a front that types its own script (modeler import) adds to a batch run. */
struct BatchRun {
  std::string program = "modeler";  // how reasons begin: "modeler: ..."
  MeshSummary last_run;             // out: the mesh after the last run
  std::string texture;              // out: the texture image the runs wrote, "" for none
  int runs = 0;                     // out: how many runs ended
  bool print_runs = true;           // "run N: P points, Q polygons" on stdout after each run
  // Put into the user's terms an action that failed, or a run whose command returned a
  // non-zero code; each sets the exit status it means. Unset, or an empty answer: the
  // reason in the script's terms ("SCRIPT: line N: set: ...").
  std::function<std::string(const ActionFailure &failure, int *status)> explain_failure;
  std::function<std::string(int code, int *status)> explain_failed_run;
  // Told after each run the module reported on, before anything is saved: what its caps
  // made of the grid and texture asked for.
  std::function<void(const RunCaps &)> on_run_caps;
  // Told as `press OK` closes a classic panel (BatchFront::on_panel_ok).
  std::function<void(const Panel &, const std::vector<BatchFront::TypedValue> &)> on_panel_ok;
};

int run_batch(const HostOptions &options);

// The same with the script given as text; `script_name` is how reasons name it.
int run_batch_text(const HostOptions &options, const std::string &script_text,
                   const std::string &script_name, BatchRun *run = nullptr);

// The same with the actions built by the caller (modeler import), each tagged with what it
// came from.
int run_batch_actions(const HostOptions &options, std::vector<Action> actions,
                      const std::string &script_name, BatchRun *run = nullptr);

}  // namespace modeler

#endif
