// What both of Vistamap's fuzz targets do before the first input: make room for inputs of a
// whole mesh file, and put seeds into an empty corpus folder, so that the run starts from
// files that get past the first checks.
#ifndef TESTS_VISTAMAP_FUZZ_SEEDING_H
#define TESTS_VISTAMAP_FUZZ_SEEDING_H

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "forms/headless.h"
#include "tools/gsi_mem_writer.h"

namespace fuzzseed {

// Answers every dialog with nothing: no file chosen, every message box acknowledged.
class Nobody : public forms::Responder {
 public:
  int Message(const forms::MessageRequest &) override { return forms::mrOk; }
  bool SaveDialog(const forms::TSaveDialog &, std::string &) override { return false; }
  bool BrowseFolder(forms::TFolderBrowser &, std::string &) override { return false; }
};

// Adds -max_len when the command line has none, and returns the corpus folder (the first
// argument that is not a flag), or "".
inline std::string prepare(int *argc, char ***argv, size_t max_len) {
  static std::vector<char *> args;
  static std::string flag = "-max_len=" + std::to_string(max_len);
  std::string corpus;
  bool has_max_len = false;
  for (int i = 0; i < *argc; ++i) {
    const char *a = (*argv)[i];
    args.push_back((*argv)[i]);
    if (strncmp(a, "-max_len=", 9) == 0) has_max_len = true;
    if (i > 0 && a[0] != '-' && corpus.empty()) corpus = a;
  }
  if (!has_max_len) args.push_back(&flag[0]);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return corpus;
}

// Writes the seeds into folder when it is an empty folder.
inline void seed(const std::string &folder,
                 const std::vector<std::pair<std::string, std::string>> &seeds) {
  if (folder.empty()) return;
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  bool empty = true;
  while (struct dirent *e = readdir(dir))
    if (e->d_name[0] != '.') empty = false;
  closedir(dir);
  if (!empty) return;
  for (const auto &s : seeds) std::ofstream(folder + "/" + s.first, std::ios::binary) << s.second;
}

// A GSI mesh file as the sample-data maker writes it, its lines ended by eol instead of CR LF.
inline std::string mem_text(int base, const char *eol) {
  const std::string made = sample::mem_file_text(
      0, [base](int i, int j) { return (base + i * 37 + j * 11) % 20000 - 9999; });
  std::string text;
  for (size_t at = 0; at < made.size(); at += GSI_MESH_RECORD_SIZE)
    text += made.substr(at, GSI_MESH_RECORD_CHARS) + eol;
  return text;
}

}  // namespace fuzzseed

#endif
