// What the command-line fuzz targets share: argument words from the fuzzer's bytes, and the
// contract every refusal keeps (one line naming the program, exit code 2).
#ifndef TESTS_SUPPORT_FUZZ_COMMAND_LINE_H
#define TESTS_SUPPORT_FUZZ_COMMAND_LINE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace fuzz_support {

// Ends the run with the broken promise named, so the fuzzer keeps the input.
inline void check(bool ok, const char *target, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
  }
}

// The words of an argument list, NUL bytes between them (an argument cannot hold a NUL).
inline std::vector<std::string> words_between_nuls(const uint8_t *data, size_t size) {
  std::vector<std::string> words;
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
  return words;
}

// argv for the words, pointing into them: valid while the words are.
inline std::vector<char *> argv_of(std::vector<std::string> &words) {
  std::vector<char *> argv;
  for (auto &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

// A stopped parse: --help and --version end with their text; a refusal is one line that
// begins with the program's name ("modeler import: "), with exit code 2.
inline void check_stop(const command_line::CommandLineStop &stop, const char *target,
                       const std::string &prefix) {
  check(!stop.text.empty() && stop.text.back() == '\n', target, "a stop without its text");
  if (stop.status == 0) return;
  check(stop.status == 2, target, "a refused command line that does not exit with 2");
  check(stop.text.find('\n') == stop.text.size() - 1, target, "a refusal of more than one line");
  check(stop.text.compare(0, prefix.size(), prefix) == 0, target, "a refusal without its program");
}

}  // namespace fuzz_support

#endif
