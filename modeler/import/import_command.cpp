// `modeler import`: the area panel played from the command line through the batch front.
#include "modeler/import/import_command.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modeler/batch/batch_run.h"
#include "modeler/host_options.h"
#include "modeler/host_start.h"
#include "modeler/import/data_folder_check.h"
#include "modeler/import/import_args.h"
#include "modeler/import/import_script.h"
#include "modeler/import/option_labels.h"
#include "modeler/import/panel_readback.h"
#include "modeler/import/run_caps_note.h"
#include "modeler/output_check.h"
#include "orogena/host/orogena_facts.h"
#include "platform/command_line.h"
#include "platform/exit_codes.h"
#include "platform/replace_file.h"

namespace {

using namespace modeler;

const char *const k_program = "modeler import";

int fail(int status, const std::string &reason) {
  std::fprintf(stderr, "%s: %s\n", k_program, reason.c_str());
  return status;
}

/* The texture the run will write, as the user named it, or "" when it writes none: checked
 * before any work. The labels and the default name are the module's facts; what the run
 * really wrote comes from its report alone. */
struct TextureTarget {
  std::string path;
  std::string named_by; /* the argument that names it, or how the default arises */
};

TextureTarget texture_target(const ImportRequest &req) {
  TextureTarget t;
  bool on = false;
  for (size_t i = 0; i < req.options.size(); ++i) {
    const auto &o = req.options[i];
    if (o.first == option_label(OPT_TEXTURE)) on = std::strtod(o.second.c_str(), nullptr) == 1.0;
    if (o.first == option_label(OPT_TEXTURE_FILE)) {
      t.path = o.second;
      t.named_by = req.option_args[i];
    }
  }
  if (!on) return TextureTarget{};
  if (t.path.empty()) {
    const std::string images = req.images_dir.empty() ? working_directory() : req.images_dir;
    t.path = images + "/" + OROGENA_TEXTURE_DEFAULT_NAME;
    t.named_by = std::string("the texture (\"") + option_label(OPT_TEXTURE) + "=1\" without \"" +
                 option_label(OPT_TEXTURE_FILE) + "\")";
  }
  return t;
}

/* A failed action, in the terms of the argument it came from. */
std::string explain_failure(const ActionFailure &failure, int *status) {
  const Action &action = failure.action;
  if (action.source.empty()) return "";
  // "set" is the import's business, not the user's; the other actions keep their name.
  std::string why = action.kind == ActionKind::set
                        ? failure.reason
                        : std::string(action_name(action.kind)) + ": " + failure.reason;
  // A control the form enables only with a switch on: say which switch.
  if (failure.kind == FailureKind::disabled) {
    const OptionLabel *label = find_option_label(failure.control);
    if (label != nullptr && label->needs != nullptr)
      why += "; it needs --option '" + std::string(label->needs) + "=1'";
  }
  *status = EXIT_USAGE;
  return action.source + ": " + why;
}

/* The module says nothing when the texture cannot be written; its run just fails. */
std::string explain_failed_run(const TextureTarget &texture, int code, int *status) {
  if (texture.path.empty()) {
    *status = EXIT_NOTHING_MADE;
    return "the import failed (the plug-in ended with code " + std::to_string(code) + ")";
  }
  std::string why;
  if (check_output_file(texture.path, &why) == EXIT_DONE) {
    // The plug-in gives no reason; a file staged beside the texture now meets the same
    // refusal when it is one of this process (no descriptor left) or of the folder.
    PlatformReplace probe;
    const int err = platform_replace_begin(&probe, texture.path.c_str());
    platform_replace_abandon(&probe);
    why = "'" + texture.path + "': " +
          (err != 0 ? std::string(std::strerror(err)) : "the write failed (is the disk full?)");
  }
  *status = EXIT_OUTPUT_ERROR;
  return texture.named_by + ": the texture could not be written: " + why;
}

// What the module reported of the run, and the size of what it made.
void print_area(const MeshSummary &mesh) {
  const MeshOrigin &o = mesh.origin;
  if (!o.known) return;
  std::printf("  area: W %.4f S %.4f E %.4f N %.4f, centre %.4f %.4f (%s, %s, grid %d x %d)\n",
              o.west, o.south, o.east, o.north, o.center_lon, o.center_lat, o.data_type.c_str(),
              o.mode.c_str(), o.grid_cols, o.grid_rows);
  std::printf("  ground: %.1f x %.1f km (east-west through the centre x north-south)\n",
              o.ground_width / 1000.0, o.ground_height / 1000.0);
  std::printf("  model: %.6g x %.6g x %.6g %s (x east, y up, z north)\n",
              mesh.high[0] - mesh.low[0], mesh.high[1] - mesh.low[1], mesh.high[2] - mesh.low[2],
              o.units.c_str());
  std::printf("  heights: %.6g to %.6g m on the ground, y %.6g to %.6g in the model\n",
              o.elevation_min, o.elevation_max, mesh.low[1], mesh.high[1]);
}

/* Where the run's texture went, and where the saved mesh finds it. */
std::string texture_line(const std::string &texture, const std::string &save_path) {
  if (texture.empty()) return "";
  std::error_code ec;
  const std::filesystem::path image = std::filesystem::absolute(texture, ec);
  std::string line = "  texture " + (ec ? texture : image.string());
  const std::filesystem::path mesh(save_path);
  std::string ext = mesh.extension().string();
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::filesystem::path mesh_folder = mesh.parent_path().empty() ? "." : mesh.parent_path();
  const std::filesystem::path image_folder = std::filesystem::path(texture).parent_path().empty()
                                                 ? "."
                                                 : std::filesystem::path(texture).parent_path();
  if (ext == ".obj" && !std::filesystem::equivalent(mesh_folder, image_folder, ec))
    line += " (copied beside " + save_path + " under its name)";
  else if (ext == ".glb")
    line += " (also inside " + save_path + ")";
  return line;
}

void print_summary(const ImportRequest &req, const MeshSummary &mesh, const std::string &texture,
                   double seconds) {
  std::string surfaces, maps;
  for (const auto &s : mesh.surfaces)
    surfaces += (surfaces.empty() ? "" : ", ") + s.first + " " + std::to_string(s.second);
  for (const auto &m : mesh.vertex_maps) maps += (maps.empty() ? "" : ", ") + m;
  std::printf("imported %zu points and %zu polygons in %.2f s\n", mesh.points, mesh.polygons,
              seconds);
  print_area(mesh);
  if (!surfaces.empty()) std::printf("  surfaces: %s\n", surfaces.c_str());
  if (!maps.empty()) std::printf("  vertex maps: %s\n", maps.c_str());
  std::printf("  saved %s\n", req.save_path.c_str());
  const std::string line = texture_line(texture, req.save_path);
  if (!line.empty()) std::printf("%s\n", line.c_str());
}

}  // namespace

int import_command_main(int argc, char **argv) {
  ImportRequest request;
  command_line::CommandLineStop stop;
  if (!parse_import_args(argc, argv, &request, &stop)) return command_line::print_stop(stop);
  std::vector<Action> actions = import_actions(request);
  if (request.show_script) {
    std::fputs(script_text(actions).c_str(), stdout);
    return EXIT_DONE;
  }

  /* --- Checks before any work --- */
  std::string why;
  int status = check_save_path(request.save_path, &why);
  if (status != EXIT_DONE) return fail(status, "--save: " + why);
  if (request.raster ? !check_raster_data_set(request.dir, &why)
                     : !check_data_folder(request.dir, request.gsi, &why))
    return fail(EXIT_INPUT_ERROR, "--dir: " + why);
  const TextureTarget texture = texture_target(request);
  if (!texture.path.empty() && (status = check_output_file(texture.path, &why)) != EXIT_DONE)
    return fail(status, texture.named_by + ": " + why);
  if (!request.bounds_note.empty() && !request.quiet)
    std::fprintf(stderr, "%s: note: %s\n", k_program, request.bounds_note.c_str());

  /* --- The run, saved only when it made a mesh --- */
  HostOptions options;
  options.save_path = request.save_path;
  options.images_dir = request.images_dir;
  options.module_path = request.module_path;
  options.quiet = request.quiet;
  options.stl_base_depth = request.stl_base_depth;
  options.print_size_mm = request.print_size_mm;
  options.base_mm = request.base_mm;
  options.bands = request.bands;
  BatchRun run;
  run.program = k_program;
  run.print_runs = false;  // the summary below says more
  run.explain_failure = explain_failure;
  run.explain_failed_run = [&](int code, int *st) { return explain_failed_run(texture, code, st); };
  // What the panel made of each value, read back from it before OK: the module's rules,
  // learned rather than copied. Each value is named by the argument its action came from.
  run.on_panel_ok = [&](const Panel &panel, const std::vector<BatchFront::TypedValue> &typed) {
    if (request.quiet) return;
    for (const std::string &note : panel_changes(panel, typed))
      std::fprintf(stderr, "%s: note: %s\n", k_program, note.c_str());
  };
  // The grid and texture the run used, as the module says its caps made them.
  run.on_run_caps = [&](const RunCaps &caps) {
    if (request.quiet) return;
    for (const std::string &note : run_caps_notes(request, caps))
      std::fprintf(stderr, "%s: note: %s\n", k_program, note.c_str());
  };
  const auto started = std::chrono::steady_clock::now();
  status = run_batch_actions(options, std::move(actions), k_program, &run);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (status != EXIT_DONE) return status;
  if (!request.quiet) print_summary(request, run.last_run, run.texture, seconds);
  return EXIT_DONE;
}
