// Any bytes as a GSI mesh file for the preview builder: values or a clean error, nothing else.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "forms/headless.h"
#include "vistamap/MEMUnit.h"

namespace {
class Nobody : public forms::Responder {
 public:
  int Message(const forms::MessageRequest &) override { return forms::mrOk; }
  bool SaveDialog(const forms::TSaveDialog &, std::string &) override { return false; }
  bool BrowseFolder(forms::TFolderBrowser &, std::string &) override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The reader pumps messages, so it needs an application; one serves every input.
  static Nobody nobody;
  static forms::TApplication app(std::make_unique<forms::HeadlessBackend>(nobody));
  static std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide);
  const int a = size > 0 ? data[0] % 8 : 0, b = size > 1 ? data[1] % 8 : 0;
  try {
    ReadMEMText(reinterpret_cast<const char *>(data), size, "fuzz.MEM", grid.data(), a, b);
  } catch (const forms::Exception &) {
  }
  return 0;
}
