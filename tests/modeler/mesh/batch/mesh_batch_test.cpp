// An import through the batch host (build/bin/modeler --batch) from GSI sample files: the mesh
// the host keeps and saves, the texture image, and a texture path that cannot be written.
#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/exit_codes.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tools/gsi_mem_writer.h"

namespace {

const std::string kBin = TEST_BIN_DIR;

using Outcome = test_support::ProcessResult;
using test_support::TempDir;

// A small area inside one second-order mesh: 140 56' 15" E, 38 12' 30" N, 3' by 2'. Its
// caps leave the 50 x 50 grid and bring the texture down to 80 x 80.
class MeshBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    sample::Relief relief;
    relief.cols = 2;
    relief.rows = 2;
    relief.lon0 = 140.0;
    relief.lat0 = 38.0;
    relief.lon_step = 1.0;
    relief.lat_step = 1.0;
    relief.z = {100.0f, 900.0f, 500.0f, 1700.0f};  // rising east, and faster to the north-east
    for (const sample::MeshIndex &mesh :
         sample::meshes_for_area(140.9375, 38.208333, 0.05, 0.033333)) {
      sample::MemGrid grid;
      sample::sample_mem_grid(relief, mesh, &grid);
      std::string path = dir_.file("data/" + sample::mem_relative_path(mesh));
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::string error;
      ASSERT_TRUE(sample::write_mem_file(path, mesh, grid, &error)) << error;
    }
  }

  std::string script(const std::string &texture_path, bool triangulate = true) const {
    std::string s = "run\nset \"Data Directory\" \"" + dir_.file("data/") + "\"\n" +
                    "set \"Center Longitude\" \"(deg)\" 140\n"
                    "set \"Center Longitude\" \"(min)\" 56\n"
                    "set \"Center Longitude\" \"(sec)\" 15\n"
                    "set \"Center Latitude\" \"(deg)\" 38\n"
                    "set \"Center Latitude\" \"(min)\" 12\n"
                    "set \"Center Latitude\" \"(sec)\" 30\n"
                    "set \"Longitude Width\" \"(deg)\" 0\n"
                    "set \"Longitude Width\" \"(min)\" 3\n"
                    "set \"Latitude Width\" \"(deg)\" 0\n"
                    "set \"Latitude Width\" \"(min)\" 2\n"
                    "press \"Advanced option\"\n"
                    "set \"Output vertex color\" 1\n";
    if (!triangulate) s += "set Triangulation 0\n";
    if (!texture_path.empty())
      s += "set \"Output texture\" 1\nset \"Texture File\" \"" + texture_path + "\"\n";
    return s + "press OK\npress OK\n";
  }

  Outcome run(const std::string &script_text, const std::string &args) {
    std::ofstream(dir_.file("script.txt"), std::ios::binary) << script_text;
    return test_support::run_process("'" + kBin + "/modeler' --batch script.txt " + args,
                                     dir_.path());
  }

  TempDir dir_{"mesh-test"};
};

}  // namespace

TEST_F(MeshBatch, ImportSavedAsGlbWithItsTexture) {
  const std::string texture = dir_.file("terrain.bmp");
  Outcome o = run(script(texture), "--save terrain.glb");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "run 1: 2500 points, 4802 polygons\n");
  EXPECT_EQ(o.err.find("error:"), std::string::npos) << o.err;

  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &err, &warn, dir_.file("terrain.glb"))) << err;
  ASSERT_EQ(model.meshes.size(), 1u);
  ASSERT_EQ(model.meshes[0].primitives.size(), 1u) << "all land";
  const tinygltf::Primitive &land = model.meshes[0].primitives[0];
  EXPECT_EQ(model.materials.at(land.material).name, "land");
  EXPECT_EQ(model.accessors.at(land.indices).count, 4802u * 3);
  EXPECT_EQ(model.accessors.at(land.attributes.at("POSITION")).count, 2500u);
  EXPECT_EQ(model.accessors.at(land.attributes.at("NORMAL")).count, 2500u);
  EXPECT_EQ(model.accessors.at(land.attributes.at("TEXCOORD_0")).count, 2500u);

  // The caps brought the texture to 80 x 80: 80 rows of 240 bytes after the header. The host
  // learned it from the options form, and the .glb carries it, bound to the UV map, in place
  // of the vertex colours that would tint it twice.
  EXPECT_EQ(std::filesystem::file_size(texture), 54u + 80u * 240u);
  ASSERT_EQ(model.images.size(), 1u);
  EXPECT_EQ(model.images[0].width, 80);
  EXPECT_EQ(model.images[0].height, 80);
  EXPECT_EQ(model.materials.at(land.material).pbrMetallicRoughness.baseColorTexture.index, 0);
  EXPECT_EQ(land.attributes.count("COLOR_0"), 0u);
}

TEST_F(MeshBatch, ImportSavedAsObjWithQuads) {
  Outcome o = run(script("", false), "--save terrain.obj");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "run 1: 2500 points, 2401 polygons\n");
  tinyobj::ObjReader reader;
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  ASSERT_TRUE(reader.ParseFromFile(dir_.file("terrain.obj"), config)) << reader.Error();
  EXPECT_EQ(reader.GetAttrib().vertices.size(), 2500u * 3);
  EXPECT_EQ(reader.GetAttrib().colors.size(), 2500u * 3);
  ASSERT_EQ(reader.GetShapes().size(), 1u);
  EXPECT_EQ(reader.GetShapes()[0].mesh.num_face_vertices.size(), 2401u);
  ASSERT_EQ(reader.GetMaterials().size(), 1u);
  EXPECT_EQ(reader.GetMaterials()[0].name, "land");
}

TEST_F(MeshBatch, ImportSavedAsAPrintableStl) {
  Outcome o = run(script(""), "--save terrain.stl");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string path = dir_.file("terrain.stl");
  std::ifstream in(path, std::ios::binary);
  char head[84];
  ASSERT_TRUE(in.read(head, 84));
  std::uint32_t count;
  std::memcpy(&count, head + 80, 4);
  // The terrain's 4,802 triangles, as many again in the base, and two per open edge of the
  // 49 x 49-cell outline for the walls.
  EXPECT_EQ(count, 2u * 4802 + 2u * 4 * 49);
  EXPECT_EQ(std::filesystem::file_size(path), 84u + 50u * count);

  // --stl-base sets how far the base lies below the lowest point: the solid stands on z = 0,
  // so its top rises by exactly the change of depth.
  auto top = [&](const std::string &args) {
    Outcome saved = run(script(""), "--save terrain.stl " + args);
    EXPECT_EQ(saved.status, 0) << saved.err;
    const std::vector<uint8_t> bytes = test_support::read_bytes(path);
    float highest = 0;
    for (std::size_t at = 84 + 12; at + 36 <= bytes.size(); at += 50) {
      for (int corner = 0; corner < 3; ++corner) {
        float z;
        std::memcpy(&z, bytes.data() + at + 12 * corner + 8, 4);
        highest = std::max(highest, z);
      }
    }
    return highest;
  };
  EXPECT_NEAR(top("--stl-base 9000") - top("--stl-base 1000"), 8000.0f, 0.5f);

  // The print settings of the command line reach the save at the end of the script.
  Outcome printed = run(script(""), "--save terrain.3mf --print-size 100 --bands 2");
  ASSERT_EQ(printed.status, 0) << printed.err;
  const Outcome model =
      test_support::run_process("unzip -p terrain.3mf 3D/3dmodel.model", dir_.path());
  EXPECT_NE(model.out.find("unit=\"millimeter\""), std::string::npos);
  EXPECT_NE(model.out.find("band 2 of 2 #"), std::string::npos);
}

TEST_F(MeshBatch, UnwritableTextureEndsTheActivationWithThreeAndNoMessage) {
  Outcome o = run(script(dir_.file("no-such-folder/terrain.bmp")), "--save terrain.glb");
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.err.find("run: the activation returned 3"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("error:"), std::string::npos) << "no message: " << o.err;
  EXPECT_EQ(o.err.find("info:"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("no-such-folder")));
}

// An area narrower or lower than one sample gives a grid without columns or rows (and a
// texture of side 0): the run says "No data !!" as for any area without positions.
TEST_F(MeshBatch, AnAreaNarrowerThanOneSampleHasNoData) {
  const std::string texture = dir_.file("terrain.bmp");
  struct {
    const char *from, *to;
  } cases[] = {{"set \"Longitude Width\" \"(min)\" 3\n",
                "set \"Longitude Width\" \"(min)\" 0\nset \"Longitude Width\" \"(sec)\" 1\n"},
               {"set \"Latitude Width\" \"(min)\" 2\n",
                "set \"Latitude Width\" \"(min)\" 0\nset \"Latitude Width\" \"(sec)\" 1\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = script(texture);
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    Outcome o = run(text, "");
    EXPECT_TRUE(o.exited) << "killed: " << o.err;
    EXPECT_NE(o.err.find("error: No data !!"), std::string::npos) << o.err;
    // The texture is written after "No data !!" too: here one without pixels.
    EXPECT_EQ(std::filesystem::file_size(texture), 54u);
  }
}

// A path the field cannot hold stops the run before any work; the previous path is not
// written instead (a texture of 32 would there replace the first run's 80 x 80).
TEST_F(MeshBatch, ATexturePathTooLongToHoldStopsTheRun) {
  const std::string texture = dir_.file("terrain.bmp");
  const std::string too_long = dir_.file(std::string(260, 'p') + ".bmp");
  std::string second = script(too_long);
  second.insert(second.rfind("press OK\npress OK"), "set \"Texture resolution\" 32\n");
  Outcome o = run(script(texture) + second, "--save terrain.obj");
  EXPECT_NE(o.err.find("error: Can't Open..."), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Texture File"), std::string::npos) << o.err;
  EXPECT_EQ(std::filesystem::file_size(texture), 54u + 80u * 240u);
  EXPECT_EQ(o.err.find("error:"), o.err.rfind("error:")) << "one message: " << o.err;
}

TEST_F(MeshBatch, CappedGridBeyondMemoryFailsBeforeAnythingIsAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
  // GSI, 19' by 30 degrees: the caps replace 50 x 50 by the source counts, 506 x 72,000
  // positions, several gigabytes for the run. Under a 1 GB address-space limit the run must
  // say so before it allocates, not fail half-way or be killed.
  const std::string script_text = R"S(run
set "Data Directory" /nonexistent/
set "Mesh resolution Long." 512
set "Longitude Width" "(deg)" 0
set "Longitude Width" "(min)" 19
set "Latitude Width" "(deg)" 30
press OK
)S";
  std::ofstream(dir_.file("script.txt"), std::ios::binary) << script_text;
  const Outcome o = test_support::run_process(
      "ulimit -v 1000000 && '" + kBin + "/modeler' --batch script.txt", dir_.path());
  ASSERT_TRUE(o.exited);
  // Said by the plug-in, and by the exit status of its own.
  EXPECT_EQ(o.status, EXIT_OUT_OF_MEMORY) << o.err;
  EXPECT_EQ(o.err.rfind("error: Memory Allocate Error.\nmodeler: out of memory: ", 0), 0u) << o.err;
  EXPECT_EQ(o.out, "");
}
