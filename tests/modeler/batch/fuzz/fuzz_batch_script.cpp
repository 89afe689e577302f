// Any bytes as a batch script: parsed without a crash or a hang, refused with "line N: ..."
// or accepted as actions whose words hold no NUL and read back unchanged once quoted.
#include <stdlib.h>

#include <string>
#include <vector>

#include "modeler/batch/script.h"
#include "modeler/services/value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<modeler::Action> actions;
  std::string error;
  if (!modeler::parse_script(text, &actions, &error)) {
    if (error.compare(0, 5, "line ") != 0) abort();
    return 0;
  }
  int last_line = 0;
  for (const modeler::Action &a : actions) {
    if (a.line <= last_line) abort();  // one action a line, in order
    last_line = a.line;
    for (const std::string &word : a.words) {
      if (word.find('\0') != std::string::npos) abort();
      std::vector<std::string> again;
      std::string why;
      if (!modeler::split_words(modeler::quote(word), &again, &why)) abort();
      if (again.size() != 1 || again[0] != word) abort();
    }
  }
  return 0;
}
