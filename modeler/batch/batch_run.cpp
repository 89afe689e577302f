#include "modeler/batch/batch_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "modeler/batch/batch_front.h"
#include "modeler/host_start.h"
#include "modeler/mesh/host_mesh.h"
#include "modeler/output_check.h"
#include "modeler/services/host.h"
#include "platform/exit_codes.h"

namespace modeler {

namespace {

int failure(const BatchRun &run, int status, const std::string &reason) {
  std::fprintf(stderr, "%s: %s\n", run.program.c_str(), reason.c_str());
  return status;
}

// The plug-in's own words for what ended its run: it reports through messages, and the exit
// status must tell a script what happened.
bool said_out_of_memory(const BatchFront &front) {
  for (const BatchFront::Shown &m : front.shown())
    if (m.kind == MessageKind::error && m.line1 == "Memory Allocate Error.") return true;
  return false;
}

// A data file that was there but could not be read ("file not found" for a tile it found, a
// mesh file skipped), or a folder it may lie in that could not be listed.
bool said_file_unreadable(const BatchFront &front) {
  for (const BatchFront::Shown &m : front.shown())
    if (m.line1 == "file not found" || m.line1 == "mesh file skipped" ||
        m.line1 == "folder cannot be read")
      return true;
  return false;
}

}  // namespace

int run_batch(const HostOptions &options) {
  const BatchRun words;
  std::string why;
  // Checked before the script is even opened, so a long script does not run only to end at a path
  // that was unusable from the start.
  if (!options.save_path.empty()) {
    const int status = check_save_path(options.save_path, &why);
    if (status != EXIT_DONE) return failure(words, status, "--save: " + why);
  }
  std::ifstream in(options.script_path, std::ios::binary);
  if (!in) {
    return failure(
        words, EXIT_INPUT_ERROR,
        "--batch: cannot read script '" + options.script_path + "': " + std::strerror(errno));
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad())
    return failure(words, EXIT_INPUT_ERROR,
                   "--batch: cannot read script '" + options.script_path + "'");
  return run_batch_text(options, text.str(), options.script_path);
}

int run_batch_text(const HostOptions &options, const std::string &script_text,
                   const std::string &script_name, BatchRun *run_out) {
  /* --- The script, checked as a whole before anything runs --- */
  std::vector<Action> actions;
  std::string why;
  if (!parse_script(script_text, &actions, &why))
    return failure(run_out != nullptr ? *run_out : BatchRun{}, EXIT_INPUT_ERROR,
                   script_name + ": " + why);
  return run_batch_actions(options, std::move(actions), script_name, run_out);
}

int run_batch_actions(const HostOptions &options, std::vector<Action> actions,
                      const std::string &script_name, BatchRun *run_out) {
  BatchRun own;
  BatchRun &run = run_out != nullptr ? *run_out : own;
  std::string why;

  /* --- The module and its server --- */
  HostStart start;
  if (!start_module(options, run.program, &start)) return EXIT_INPUT_ERROR;

  /* --- The script's runs --- */
  BatchFront front(std::move(actions));
  if (options.quiet) front.hide_progress();
  front.on_panel_ok = run.on_panel_ok;
  std::unique_ptr<Host> host = start_host(front, options);

  while (const Action *action = front.take_action()) {
    if (action->kind != ActionKind::run) {
      if (!front.top_level_action(*action)) break;
      continue;
    }
    const int line = action->line;
    front.forget_messages();
    host->remember_caps(RunCaps{});  // a run that reports none leaves no caps of an earlier one
    const int rc = start.module->activate(*start.server, LW_COMMAND_VERSION,
                                          host->global_function(), host->command());
    host->end_activation();
    if (run.on_run_caps && host->last_caps().known) run.on_run_caps(host->last_caps());
    // Before the script's failure: actions meant for a panel the run could not open fail next.
    if (said_out_of_memory(front))
      return failure(run, EXIT_OUT_OF_MEMORY,
                     "out of memory: the plug-in's run stopped (\"Memory Allocate Error.\"); "
                     "nothing was saved");
    if (mesh_summary(host->mesh()).out_of_memory)
      return failure(run, EXIT_OUT_OF_MEMORY,
                     "out of memory: the host could not hold the whole mesh; nothing was saved");
    if (front.failed()) break;
    if (rc != 0) {
      int status = EXIT_NOTHING_MADE;
      std::string reason;
      if (run.explain_failed_run) reason = run.explain_failed_run(rc, &status);
      if (reason.empty()) {
        status = EXIT_NOTHING_MADE;
        reason = script_name + ": line " + std::to_string(line) +
                 ": run: the activation returned " + std::to_string(rc);
      }
      // What could not be read comes first: a texture that then failed to be written (out of
      // descriptors, say) is its consequence.
      if (said_file_unreadable(front)) {
        status = EXIT_INPUT_ERROR;
        reason = "the data files of the area could not be read (see the messages above); " + reason;
      }
      return failure(run, status, reason);
    }
    const MeshSummary mesh = mesh_summary(host->mesh());
    ++run.runs;
    if (!options.quiet && run.print_runs)
      std::printf("run %d: %zu points, %zu polygons\n", run.runs, mesh.points, mesh.polygons);
    run.last_run = mesh;
    run.texture = mesh_texture(host->mesh());
    std::fflush(stdout);
  }
  if (front.failed()) {
    int status = EXIT_INPUT_ERROR;
    std::string explained;
    if (run.explain_failure) explained = run.explain_failure(front.failure_value(), &status);
    if (explained.empty()) {
      status = EXIT_INPUT_ERROR;
      explained = script_name + ": " + front.failure();
    }
    return failure(run, status, explained);
  }

  /* --- The mesh --- */
  if (options.save_path.empty()) return EXIT_DONE;
  // A run that made nothing (no data in the area, cancelled) must not put an empty mesh in
  // place of a good one from an earlier day.
  if (mesh_summary(host->mesh()).points == 0 && said_file_unreadable(front))
    return failure(run, EXIT_INPUT_ERROR,
                   "no mesh was made: the data files of the area could not be read (see the "
                   "messages above); " +
                       options.save_path + " was not written");
  if (mesh_summary(host->mesh()).points == 0)
    return failure(run, EXIT_NOTHING_MADE,
                   "no mesh was made (no data in the area, or the run was cancelled); " +
                       options.save_path + " was not written");
  if (!mesh_save(host->mesh(), options.save_path, &why))
    return failure(run, EXIT_OUTPUT_ERROR, "--save: " + why);
  return EXIT_DONE;
}

}  // namespace modeler
