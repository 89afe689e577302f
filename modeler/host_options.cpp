#include "modeler/host_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  app.add_option(
         "--stl-base", *depth,
         "A .stl or .3mf solid's base: how far it lies below the lowest point, in the mesh's "
         "units (default: a tenth of the height range)")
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

namespace {

// A checker for a positive number below LIMIT, in the words of UNIT.
CLI::Validator positive_below(double limit, const std::string &unit) {
  return CLI::Validator(
      [limit, unit](std::string &text) {
        char *end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        const bool ok = end != text.c_str() && *end == '\0' && value > 0 && value < limit;
        return ok ? std::string() : "'" + text + "' is not a positive number of " + unit;
      },
      "> 0");
}

std::string command_line_number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string lower_extension(const std::string &path) {
  const std::string::size_type dot = path.rfind('.'), slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

}  // namespace

void add_print_options(CLI::App &app, double *print_size_mm, double *base_mm, int *bands) {
  CLI::Option *size =
      app.add_option("--print-size", *print_size_mm,
                     "A .stl or .3mf to print: the model's longer horizontal side in "
                     "millimetres; the file is then in millimetres (default: metres)")
          ->type_name("MM")
          ->check(positive_below(1e6, "millimetres"));
  CLI::Option *base =
      app.add_option("--base", *base_mm,
                     "With --print-size: the base's thickness below the lowest point, in "
                     "millimetres (default 2)")
          ->type_name("MM")
          ->check(positive_below(1e6, "millimetres"))
          ->needs(size);
  if (CLI::Option *stl_base = app.get_option_no_throw("--stl-base")) base->excludes(stl_base);
  app.add_option("--bands", *bands,
                 "A .3mf's land cut into N elevation bands, one part each, coloured by height")
      ->type_name("N")
      ->check(CLI::Range(1, 64));
}

bool check_print_options(const std::string &save_path, double print_size_mm, double base_mm,
                         int bands, std::string *why) {
  if (save_path.empty()) return true;
  const std::string ext = lower_extension(save_path);
  const bool print = ext == ".stl" || ext == ".3mf";
  if (print_size_mm > 0.0 && !print) {
    *why = "--print-size: '" + save_path + "' is no .stl or .3mf";
    return false;
  }
  if (base_mm >= 0.0 && !print) {
    *why = "--base: '" + save_path + "' is no .stl or .3mf";
    return false;
  }
  if (bands > 0 && ext != ".3mf") {
    *why = "--bands: only a .3mf holds parts, and '" + save_path + "' is none";
    return false;
  }
  return true;
}

bool print_fields_to_options(const std::string &size_mm, const std::string &base_mm,
                             const std::string &bands, const std::string &save_path,
                             MeshSaveOptions *options, std::string *why) {
  MeshSaveOptions o = *options;
  auto number = [&](const std::string &text, const char *field, double lo, double hi, double *out) {
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(v >= lo && v <= hi)) {
      *why = std::string(field) + ": '" + text + "' is not a number from " +
             command_line_number(lo) + " to " + command_line_number(hi);
      return false;
    }
    *out = v;
    return true;
  };
  o.print_size_mm = 0.0;
  if (!size_mm.empty() && !number(size_mm, "Print size (mm)", 1e-3, 1e6, &o.print_size_mm))
    return false;
  o.base_mm = -1.0;
  if (!base_mm.empty()) {
    if (o.print_size_mm <= 0.0) {
      *why = "Base (mm): needs a print size (without one the file is in metres)";
      return false;
    }
    if (!number(base_mm, "Base (mm)", 1e-3, 1e6, &o.base_mm)) return false;
    o.stl_base_depth = -1.0;
  }
  double band_count = 0.0;
  if (!bands.empty() &&
      (!number(bands, "Bands", 1, 64, &band_count) || band_count != static_cast<int>(band_count))) {
    *why = "Bands: '" + bands + "' is not a whole number from 1 to 64";
    return false;
  }
  o.bands = static_cast<int>(band_count);
  // The fields stay in the dialog from one save to the next: a format leaves out what it
  // does not take.
  const std::string ext = lower_extension(save_path);
  if (ext != ".stl" && ext != ".3mf") o.print_size_mm = 0.0, o.base_mm = -1.0;
  if (ext != ".3mf") o.bands = 0;
  *options = o;
  return true;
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
  add_print_options(app, &options->print_size_mm, &options->base_mm, &options->bands);
  app.add_flag("-q,--quiet", options->quiet, "No progress bar and no per-run summary");
  if (!command_line::parse_command_line(app, argc, argv, stop)) return false;
  std::string why;
  if (!check_print_options(options->save_path, options->print_size_mm, options->base_mm,
                           options->bands, &why)) {
    *stop = command_line::usage_error("modeler", why);
    return false;
  }
  return true;
}

}  // namespace modeler
