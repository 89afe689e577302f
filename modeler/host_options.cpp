#include "modeler/host_options.h"

#include <cstdlib>

#include "modeler/mesh/host_mesh.h"
#include "modeler/module_loader.h"
#include "platform/command_line.h"

namespace modeler {

namespace {

const char *const k_description =
    "modeler - the host for the Orogena terrain plug-in.\n"
    "\n"
    "Without --batch it opens the host's windows: a button per command, the mesh it holds,\n"
    "and Save. With --batch SCRIPT nothing is drawn: the plug-in's panels are answered by the\n"
    "script's actions (run, set, press, mouse, hold-escape, dump; examples/ has scripts), and\n"
    "the mesh is saved with --save at the end. For a one-line import, see modeler import --help.\n";

const char *const k_examples =
    "Examples:\n"
    "  modeler --batch examples/alps-gtopo30.txt --save out/alps.obj\n"
    "  modeler --save my-area.glb                (windowed; Save writes my-area.glb)\n"
    "  modeler import --type gsi --dir sample-data/gsi --center 140d52m16sE 38d13m15sN \\\n"
    "      --size 1 1 --grid 50 50 --save out/sendai.glb\n"
    "\n";

}  // namespace

void add_stl_base_option(CLI::App &app, double *depth) {
  app.add_option("--stl-base", *depth,
                 "A .stl solid's base: how far it lies below the lowest point, in the mesh's "
                 "units (default: a twentieth of the longer side)")
      ->type_name("DEPTH")
      ->check(CLI::Validator(
          [](std::string &text) {
            char *end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            const bool ok = end != text.c_str() && *end == '\0' && value > 0 && value < 1e30;
            return ok ? std::string() : "'" + text + "' is not a positive number of metres";
          },
          "DEPTH > 0"));
}

bool parse_host_options(int argc, char **argv, HostOptions *options,
                        command_line::CommandLineStop *stop) {
  CLI::App app{k_description, "modeler"};
  command_line::add_common_options(app);
  app.footer(std::string(k_examples) + command_line::exit_codes_help());
  app.add_option("--batch", options->script_path,
                 "Play the panels from SCRIPT instead of opening windows")
      ->type_name("SCRIPT")
      ->check(command_line::not_empty());
  app.add_option("--save", options->save_path,
                 std::string("Save the mesh to FILE at the end (") + mesh_save_formats() +
                     "); a run that makes no mesh leaves FILE as it was")
      ->type_name("FILE")
      ->check(command_line::not_empty());
  app.add_option("--images", options->images_dir,
                 "The host's Images folder (default: the working folder)")
      ->type_name("DIR")
      ->check(command_line::not_empty());
  app.add_option("--module", options->module_path,
                 "The plug-in module to load (default: " MODELER_MODULE_FILE " beside modeler)")
      ->type_name("PATH")
      ->check(command_line::not_empty());
  app.add_option("--withhold", options->withheld_services,
                 "Act as a host without the service NAME (repeatable)")
      ->type_name("NAME")
      ->allow_extra_args(false)
      ->check(command_line::not_empty());
  add_stl_base_option(app, &options->stl_base_depth);
  app.add_flag("-q,--quiet", options->quiet, "No progress bar and no per-run summary");
  return command_line::parse_command_line(app, argc, argv, stop);
}

}  // namespace modeler
