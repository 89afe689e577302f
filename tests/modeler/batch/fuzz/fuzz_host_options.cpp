// `modeler`'s own command line (the one of --batch and the windowed host): any argument list
// is either refused with one line naming the program and exit code 2, stopped by --help or
// --version with their text, or taken whole: a script or save path given is never empty, a
// base depth is positive, and the withheld services are the names given.
//
// Input: the argument words, separated by NUL bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modeler/host_options.h"
#include "platform/command_line.h"

namespace {

void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_host_options: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> words{"modeler"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (size > 0) words.push_back(word);
  if (words.size() > 64) return 0;
  std::vector<char *> argv;
  for (auto &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  modeler::HostOptions options;
  command_line::CommandLineStop stop;
  if (!modeler::parse_host_options(static_cast<int>(words.size()), argv.data(), &options, &stop)) {
    check(!stop.text.empty() && stop.text.back() == '\n', "a stop without its text");
    if (stop.status != 0) {
      check(stop.status == 2, "a refused command line that does not exit with 2");
      check(stop.text.find('\n') == stop.text.size() - 1, "a refusal of more than one line");
      check(stop.text.compare(0, 9, "modeler: ") == 0, "a refusal without its program");
    }
    return 0;
  }
  for (size_t i = 1; i + 1 < words.size(); ++i)
    if (words[i] == "--batch") check(!options.script_path.empty(), "an empty script taken");
  check(options.stl_base_depth < 0 || options.stl_base_depth > 0, "a base depth of 0 taken");
  check(options.withheld_services.size() < words.size(), "more services withheld than named");
  return 0;
}
