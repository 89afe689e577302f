// vistamap-batch's command line: any argument list is either refused with one line naming the
// program and exit code 2, stopped by --help or --version with their text, or taken with a
// folder and a data type of the two there are, an --output that is not empty when given, and
// disc answers each of ok, cancel or ok:DISC.
//
// Input: the argument words, separated by NUL bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vistamap/batch/batch_args.h"

namespace {

void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_batch_args: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> words{"vistamap-batch"};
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

  BatchArgs args;
  command_line::CommandLineStop stop;
  if (!ParseBatchArgs(static_cast<int>(words.size()), argv.data(), &args, &stop)) {
    check(!stop.text.empty() && stop.text.back() == '\n', "a stop without its text");
    if (stop.status != 0) {
      check(stop.status == 2, "a refused command line that does not exit with 2");
      check(stop.text.find('\n') == stop.text.size() - 1, "a refusal of more than one line");
      check(stop.text.compare(0, 16, "vistamap-batch: ") == 0, "a refusal without its program");
    }
    return 0;
  }
  check(args.type == "GSI MEM" || args.type == "USGS DEM", "a data type of neither kind");
  bool output_given = false;
  for (size_t i = 1; i < words.size(); ++i)
    if (words[i] == "--output" || words[i].compare(0, 9, "--output=") == 0) output_given = true;
  check(!output_given || !args.output.empty(), "an empty --output taken");
  for (const std::string &a : SplitAnswers(args.answers))
    check(a == "ok" || a == "cancel" || a.compare(0, 3, "ok:") == 0, "a disc answer of none");
  return 0;
}
