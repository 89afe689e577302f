// Any bytes as an ISO 9660 image of a GSI disc: its volume label, its directory records (the
// DATA folder, a mesh folder, a mesh file's extent and size) and the file they lead to are
// read without a crash, a hang or a read beyond the image; at worst a clean error.
//
// The input is the image from sector 16 on (the volume descriptors, then the path tables and
// directory records); the 16 sectors of the system area before it are zeros. Seeded, when the
// corpus folder is empty, with an image xorriso makes of a disc with one mesh file.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "forms/exceptions.h"
#include "forms/headless.h"
#include "tests/vistamap/fuzz/fuzz_seeding.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MEMUnit.h"

namespace {

constexpr size_t kSystemArea = 16 * 2048;

std::string g_image;  // the file each input is written to

std::string seed_image() {
  char folder[] = "/tmp/fuzz-disc-XXXXXX";
  if (mkdtemp(folder) == nullptr) return "";
  const std::string dir = folder;
  const std::string disc = dir + "/disc/DATA/5339";
  std::string made;
  if (std::system(("mkdir -p '" + disc + "'").c_str()) == 0) {
    std::ofstream(disc + "/533945.MEM", std::ios::binary) << fuzzseed::mem_text(0, "\r\n");
    const std::string iso = dir + "/50M2.iso";
    if (std::system(("xorriso -outdev '" + iso + "' -volid 50M2 -padding 0 -map '" + dir +
                     "/disc' / >/dev/null 2>&1")
                        .c_str()) == 0) {
      std::ifstream in(iso, std::ios::binary);
      made.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return made.size() > kSystemArea ? made.substr(kSystemArea) : "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  std::string corpus = fuzzseed::prepare(argc, argv, 1 << 20);
  if (!corpus.empty()) {
    const std::string image = seed_image();
    if (!image.empty()) fuzzseed::seed(corpus, {{"50M2.img", image}});
  }
  char path[] = "/tmp/fuzz-disc-image-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  g_image = path;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The mesh reader pumps messages, so it needs an application; one serves every input.
  static fuzzseed::Nobody nobody;
  static forms::TApplication app(std::make_unique<forms::HeadlessBackend>(nobody));
  static std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide);
  {
    std::ofstream out(g_image, std::ios::binary | std::ios::trunc);
    out << std::string(kSystemArea, '\0');
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }
  (void)DiscImageLabel(g_image);
  try {
    std::unique_ptr<TGSIDisc> disc = OpenDiscImage(g_image, "/tmp/");
    if (disc->HasMeshFolder("5339")) disc->ReadMeshFile("5339", "533945.MEM", grid.data(), 4, 5);
  } catch (const forms::Exception &) {
  }
  return 0;
}
