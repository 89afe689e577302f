// vistamap-batch's command line: any argument list is either refused with one line naming the
// program and exit code 2, stopped by --help or --version with their text, or taken with a
// folder and a data type of the three there are, an --output that is not empty when given, and
// disc answers each of ok, cancel or ok:DISC.
//
// Input: the argument words, separated by NUL bytes.
#include "tests/support/fuzz_command_line.h"
#include "vistamap/batch/batch_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using fuzz_support::check;
  const char *target = "fuzz_batch_args";
  std::vector<std::string> words = fuzz_support::words_between_nuls(data, size);
  if (words.size() > 63) return 0;
  words.insert(words.begin(), "vistamap-batch");
  std::vector<char *> argv = fuzz_support::argv_of(words);

  BatchArgs args;
  command_line::CommandLineStop stop;
  if (!ParseBatchArgs(static_cast<int>(words.size()), argv.data(), &args, &stop)) {
    fuzz_support::check_stop(stop, target, "vistamap-batch: ");
    return 0;
  }
  check(args.type == "GSI MEM" || args.type == "USGS DEM" || args.type == "GDAL RASTER", target,
        "a data type of none of the kinds");
  bool output_given = false;
  for (size_t i = 1; i < words.size(); ++i)
    if (words[i] == "--output" || words[i].compare(0, 9, "--output=") == 0) output_given = true;
  check(!output_given || !args.output.empty(), target, "an empty --output taken");
  for (const std::string &a : SplitAnswers(args.answers))
    check(a == "ok" || a == "cancel" || a.compare(0, 3, "ok:") == 0, target,
          "a disc answer of none");
  return 0;
}
