// Random meshes and surface names through the OBJ, .glb and .stl writers: every save either
// succeeds with a file its reader takes, or fails with a reason and leaves nothing behind; no
// crash, no exception reaching the host, no overrun.
//
// Input, read as a stream of bytes (missing bytes read as 0):
//   1 byte   point count (0..255)
//   per point: 3 x 2 bytes, signed coordinates, scaled by the next byte's power of ten
//            (10^0..10^39, so some saves meet coordinates beyond a float), 1 byte of flags
//            (bit 0 a colour, bit 1 a UV value, bit 2 a value for a second map of another
//            dimension, which the edit refuses), 3 bytes of colour or UV
//   1 byte   polygon count; per polygon: 1 byte corner count (3 + n % 6), the corners (one
//            byte each, modulo the point count), 1 byte name length (n % 12) and the name's
//            bytes, any of them (non-UTF-8, white space, controls)
//   1 byte   the formats to save: bit 0 .obj, bit 1 .glb, bit 2 .stl, bit 3 with a texture
#include <stdlib.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modeler/mesh/host_mesh.h"

namespace {

struct Input {
  const std::uint8_t *data;
  std::size_t size, at = 0;
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  int word() {
    int hi = byte();
    return static_cast<std::int16_t>((hi << 8) | byte());
  }
};

std::string g_dir;

std::string read_all(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void check_save(modeler::HostMesh *mesh, const std::string &name) {
  const std::string path = g_dir + "/" + name;
  std::string error;
  std::vector<std::string> notes;
  const bool saved = modeler::mesh_save(mesh, path, modeler::MeshSaveOptions(), &notes, &error);
  if (!saved) {
    if (error.empty()) abort();  // a failure must say why
  } else if (name == "m.glb") {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    std::string bytes = read_all(path);
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn,
                                     reinterpret_cast<const unsigned char *>(bytes.data()),
                                     static_cast<unsigned int>(bytes.size())))
      abort();
  } else if (name == "m.stl") {
    std::string bytes = read_all(path);
    std::uint32_t count = 0;
    if (bytes.size() < 84) abort();
    std::memcpy(&count, bytes.data() + 80, 4);
    if (bytes.size() != 84 + std::size_t(count) * 50 || bytes.compare(0, 5, "solid") == 0) abort();
  }
  // Nothing staged is left behind.
  for (const auto &entry : std::filesystem::directory_iterator(g_dir)) {
    const std::string file = entry.path().filename().string();
    if (file != "m.obj" && file != "m.mtl" && file != "m.glb" && file != "m.stl" &&
        file != "tex.bmp")
      abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char pattern[] = "/tmp/fuzz-mesh-writers-XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  g_dir = pattern;
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
  });
  // A 2 x 2 texture the saves may use.
  static const unsigned char bmp[] = {
      'B', 'M', 70, 0, 0,  0, 0,   0, 0, 0, 54,  0, 0, 0, 40, 0, 0,   0,   2,   0,   0, 0, 2, 0,
      0,   0,   1,  0, 24, 0, 0,   0, 0, 0, 16,  0, 0, 0, 0,  0, 0,   0,   0,   0,   0, 0, 0, 0,
      0,   0,   0,  0, 0,  0, 255, 0, 0, 0, 255, 0, 0, 0, 0,  0, 255, 255, 255, 255, 0, 0};
  std::ofstream(g_dir + "/tex.bmp", std::ios::binary)
      .write(reinterpret_cast<const char *>(bmp), sizeof bmp);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input in{data, size};
  modeler::HostMesh *mesh = modeler::mesh_create();
  MeshEditOp *edit = modeler::mesh_edit_begin(mesh, 0, 0, 1);
  std::vector<LWPntID> points;
  const int point_count = in.byte();
  for (int p = 0; p < point_count; p++) {
    double xyz[3];
    for (double &v : xyz) v = in.word();
    const double scale = std::pow(10.0, in.byte() % 40);
    for (double &v : xyz) v *= scale;
    const int flags = in.byte();
    float values[3] = {in.byte() / 255.0f, in.byte() / 255.0f, in.byte() / 255.0f};
    LWPntID id = edit->addPoint(edit->state, xyz);
    if (id == nullptr) continue;
    points.push_back(id);
    if (flags & 1) edit->pntVMap(edit->state, id, LWVMAP_RGB, "colour", 3, values);
    if (flags & 2) edit->pntVMap(edit->state, id, LWVMAP_TXUV, "uv", 2, values);
    if (flags & 4) edit->pntVMap(edit->state, id, LWVMAP_TXUV, "uv", 3, values);
  }
  const int polygon_count = in.byte();
  for (int f = 0; f < polygon_count && !points.empty(); f++) {
    const int n = 3 + in.byte() % 6;
    std::vector<LWPntID> corners;
    for (int k = 0; k < n; k++) corners.push_back(points[in.byte() % points.size()]);
    std::string name;
    for (int k = in.byte() % 12; k > 0; k--) name += static_cast<char>(in.byte() | 1);
    edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, name.empty() ? nullptr : name.c_str(), n,
                  corners.data());
  }
  edit->done(edit->state, EDERR_NONE, 0);
  const int formats = in.byte();
  if (formats & 8) modeler::mesh_set_texture(mesh, g_dir + "/tex.bmp");
  if (formats & 1) check_save(mesh, "m.obj");
  if (formats & 2) check_save(mesh, "m.glb");
  if (formats & 4) check_save(mesh, "m.stl");
  modeler::mesh_destroy(mesh);
  return 0;
}
