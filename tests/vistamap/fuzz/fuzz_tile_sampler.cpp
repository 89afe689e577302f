// Any bytes as the one GTOPO30 tile of a preview build: the build completes (or ends with a
// clean error), never reads outside the tile or the image. The first byte chooses the tile
// (north or Antarctic band) and whether it is whole (the bytes, then zeros to its full size)
// or short (the bytes alone).
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "forms/headless.h"
#include "tests/vistamap/fuzz/fuzz_seeding.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

namespace {
std::string g_folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  std::string corpus = fuzzseed::prepare(argc, argv, 65536);
  std::string rows(4800 * 2 * 3, '\0');
  for (size_t i = 0; i < rows.size(); i += 2) {
    rows[i] = static_cast<char>((i / 2) % 40);
    rows[i + 1] = static_cast<char>(i % 251);
  }
  fuzzseed::seed(corpus, {{"short-north", std::string(1, '\0') + rows},
                          {"whole-antarctic", std::string(1, '\3') + rows.substr(0, 7200)},
                          {"sea", std::string("\1\xD8\xF1\xD8\xF1", 5)}});
  char folder[] = "/tmp/fuzz-tile-XXXXXX";
  if (mkdtemp(folder) == nullptr) abort();
  g_folder = folder;
  atexit([] {
    unlink((g_folder + "/W000S60.DEM").c_str());
    unlink((g_folder + "/E020N40.DEM").c_str());
    rmdir(g_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzzseed::Nobody nobody;
  static forms::TApplication *app = [] {
    auto *a = new forms::TApplication(std::make_unique<forms::HeadlessBackend>(nobody, 1 << 20));
    forms::SetStringTable(VistamapStrings());
    Form1 = a->CreateForm<TForm1>();
    frmProgress = a->CreateForm<TfrmProgress>();
    a->Run();
    forms::Type(*Form1->edtDEM, g_folder);
    forms::Click(*Form1->RadioGTOPO30);
    // The image is made, and written where it costs nothing (the save dialog would add ".raw").
    Form1->PreviewPath = "/dev/null";
    return a;
  }();
  (void)app;
  if (size == 0) return 0;
  const bool antarctic = (data[0] & 2) != 0, whole = (data[0] & 1) != 0;
  const std::string tile = g_folder + (antarctic ? "/W000S60.DEM" : "/E020N40.DEM");
  unlink((g_folder + "/W000S60.DEM").c_str());
  unlink((g_folder + "/E020N40.DEM").c_str());
  FILE *f = fopen(tile.c_str(), "wb");
  if (f == nullptr) abort();
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  if (whole && truncate(tile.c_str(), antarctic ? 51840000 : 57600000) != 0) abort();
  forms::Click(*Form1->btnVistamap);
  return 0;
}
