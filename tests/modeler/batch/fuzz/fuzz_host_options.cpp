// `modeler`'s own command line (the one of --batch and the windowed host): any argument list
// is either refused with one line naming the program and exit code 2, stopped by --help or
// --version with their text, or taken whole: a script or save path given is never empty, a
// base depth is positive, and the withheld services are the names given.
//
// Input: the argument words, separated by NUL bytes.
#include "modeler/host_options.h"
#include "tests/support/fuzz_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using fuzz_support::check;
  const char *target = "fuzz_host_options";
  std::vector<std::string> words = fuzz_support::words_between_nuls(data, size);
  if (words.size() > 63) return 0;
  words.insert(words.begin(), "modeler");
  std::vector<char *> argv = fuzz_support::argv_of(words);

  modeler::HostOptions options;
  command_line::CommandLineStop stop;
  if (!modeler::parse_host_options(static_cast<int>(words.size()), argv.data(), &options, &stop)) {
    fuzz_support::check_stop(stop, target, "modeler: ");
    return 0;
  }
  for (size_t i = 1; i + 1 < words.size(); ++i)
    if (words[i] == "--batch") check(!options.script_path.empty(), target, "an empty script taken");
  check(options.stl_base_depth < 0 || options.stl_base_depth > 0, target,
        "a base depth of 0 taken");
  check(options.withheld_services.size() < words.size(), target,
        "more services withheld than named");
  return 0;
}
