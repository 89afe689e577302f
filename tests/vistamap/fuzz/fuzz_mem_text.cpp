// Any bytes as a GSI mesh file for the preview builder: values or a clean error, nothing else.
// Seeded with whole files (CR LF and LF), so that mutations reach the records.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "forms/headless.h"
#include "tests/vistamap/fuzz/fuzz_seeding.h"
#include "vistamap/MEMUnit.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  std::string corpus = fuzzseed::prepare(argc, argv, MEMFileMax + 4096);
  fuzzseed::seed(
      corpus, {{"crlf.MEM", fuzzseed::mem_text(0, "\r\n")},
               {"lf.MEM", fuzzseed::mem_text(5000, "\n")},
               {"short.MEM", fuzzseed::mem_text(9, "\r\n").substr(0, GSI_MESH_RECORD_SIZE * 120)}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The reader pumps messages, so it needs an application; one serves every input.
  static fuzzseed::Nobody nobody;
  static forms::TApplication app(std::make_unique<forms::HeadlessBackend>(nobody));
  static std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide);
  // The block comes from the header line, which the reader never looks at.
  const int a = size > 2 ? data[2] % 8 : 0, b = size > 3 ? data[3] % 8 : 0;
  try {
    ReadMEMText(reinterpret_cast<const char *>(data), size, "fuzz.MEM", grid.data(), a, b);
  } catch (const forms::Exception &) {
  }
  return 0;
}
