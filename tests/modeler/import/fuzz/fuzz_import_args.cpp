// `modeler import`'s command line and the batch script it types: any argument list is either
// refused with one line and exit code 2, or typed into a script that reads back as exactly
// one run whose values are the ones given, byte for byte - no value adds, ends or changes an
// action.
//
// Input: an odd first byte takes the rest as the argument words, separated by NUL bytes; an
// even one starts from one of the valid command lines below, and each further 4 bytes edit
// it (op, word, position, byte: replace, insert or delete a character, or repeat the word).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modeler/batch/script.h"
#include "modeler/import/import_args.h"
#include "modeler/import/import_script.h"
#include "platform/command_line.h"
#include "tests/support/fuzz_command_line.h"

namespace {

const std::vector<std::vector<std::string>> kSeeds = {
    {"--type", "gtopo30", "--dir", "sample-data/gtopo30", "--center", "8d30mE", "46d18mN", "--size",
     "6", "3", "--grid", "120", "60", "--save", "out/alps.obj"},
    {"--type", "gsi", "--dir", "sample-data/gsi", "--center", "140:52:16E", "38:13:15N", "--size",
     "80km", "120km", "--grid", "100", "100", "--option", "Sea polygon=1", "--save",
     "out/sendai.glb"},
    {"--type=gsi", "--dir=d \"x\"\\",
     "--center",   "-140.5",
     "33.5s",      "--size",
     "20s",        "1:30",
     "--grid=40",  "30",
     "--mode",     "geocentric",
     "--scale",    "2",
     "3",          "0.5",
     "--option",   "Sea level=12",
     "--option",   "Output texture=1",
     "--option",   "Texture File=out/t.bmp",
     "--option",   "High=1 0.5 0",
     "--save",     "a.obj",
     "-q"},
};

void check(bool ok, const char *what) {
  fuzz_support::check(ok, "fuzz_import_args", what);
}

std::vector<std::string> words_of(const uint8_t *data, size_t size) {
  std::vector<std::string> words;
  if (size == 0) return words;
  if (data[0] & 1) {
    words = fuzz_support::words_between_nuls(data + 1, size - 1);
    if (words.empty()) words.push_back("");
    return words;
  }
  words = kSeeds[(data[0] >> 1) % kSeeds.size()];
  for (size_t i = 1; i + 4 <= size && !words.empty(); i += 4) {
    std::string &w = words[data[i + 1] % words.size()];
    const size_t at = data[i + 2] % (w.size() + 1);
    // An argument cannot hold a NUL byte; a newline stands in for it.
    const char c = data[i + 3] == 0 ? '\n' : static_cast<char>(data[i + 3]);
    switch (data[i] % 4) {
      case 0:
        if (at < w.size()) w[at] = c;
        break;
      case 1:
        w.insert(w.begin() + static_cast<long>(at), c);
        break;
      case 2:
        if (at < w.size()) w.erase(at, 1);
        break;
      case 3: {
        const std::string copy = w;
        words.push_back(copy);
        break;
      }
    }
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> words = words_of(data, size);
  if (words.size() > 64) return 0;
  words.insert(words.begin(), "import");
  std::vector<char *> argv = fuzz_support::argv_of(words);

  modeler::ImportRequest req;
  command_line::CommandLineStop stop;
  if (!modeler::parse_import_args(static_cast<int>(words.size()), argv.data(), &req, &stop)) {
    fuzz_support::check_stop(stop, "fuzz_import_args", "modeler import: ");
    return 0;
  }

  /* --- The script reads back as exactly what was asked --- */
  std::vector<std::string> line_args;
  const std::string script = modeler::import_script(req, &line_args);
  check(std::strlen(script.c_str()) == script.size(), "a NUL byte in the script");
  size_t lines = 0;
  for (char c : script) lines += c == '\n';
  check(lines == line_args.size(), "a line without its argument");
  std::vector<modeler::Action> actions;
  std::string why;
  check(modeler::parse_script(script, &actions, &why), "a script that does not read back");
  check(!actions.empty() && actions.front().kind == modeler::ActionKind::run, "no run first");

  size_t option = 0;
  bool in_options = false, dir_seen = false;
  for (size_t i = 1; i < actions.size(); ++i) {
    const modeler::Action &a = actions[i];
    check(a.kind == modeler::ActionKind::set || a.kind == modeler::ActionKind::press,
          "an action no argument asked for");
    if (a.kind == modeler::ActionKind::press) {
      in_options = a.words.size() == 1 && a.words[0] == "Advanced option";
      continue;
    }
    if (in_options) {
      check(option < req.options.size(), "more option lines than options");
      check(a.words.size() == 2 && a.words[0] == req.options[option].first &&
                a.words[1] == req.options[option].second,
            "an option that reads back changed");
      ++option;
    } else if (a.words[0] == "Data Directory") {
      std::string dir = req.dir;
      if (dir.back() != '/') dir += '/';
      check(a.words.size() == 2 && a.words[1] == dir, "a data folder that reads back changed");
      dir_seen = true;
    }
  }
  check(option == req.options.size(), "an option that was not typed");
  check(dir_seen, "no data folder typed");
  check(actions.back().kind == modeler::ActionKind::press && actions.back().words.size() == 1 &&
            actions.back().words[0] == "OK",
        "the script does not end with OK");
  return 0;
}
