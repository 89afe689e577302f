#include "modeler/host_options.h"

#include <cstring>

namespace modeler {

const char *host_usage() {
  return "usage: modeler --batch SCRIPT [--save FILE] [--images DIR] [--module PATH]\n"
         "                [--withhold SERVICE]...\n"
         "       modeler [--images DIR] [--module PATH]      (windowed)\n"
         "       modeler import ...\n";
}

bool parse_host_options(int argc, char **argv, HostOptions *options, std::string *error) {
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    std::string *target = nullptr;
    if (std::strcmp(arg, "--batch") == 0)
      target = &options->script_path;
    else if (std::strcmp(arg, "--save") == 0)
      target = &options->save_path;
    else if (std::strcmp(arg, "--images") == 0)
      target = &options->images_dir;
    else if (std::strcmp(arg, "--module") == 0)
      target = &options->module_path;
    else if (std::strcmp(arg, "--withhold") != 0) {
      *error = std::string("unknown argument \"") + arg + "\"";
      return false;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      *error = std::string(arg) + " needs a value";
      return false;
    }
    if (target != nullptr)
      *target = argv[++i];
    else
      options->withheld_services.emplace_back(argv[++i]);
  }
  return true;
}

}  // namespace modeler
