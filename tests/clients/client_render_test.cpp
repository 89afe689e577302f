// three.js in headless Chromium renders the saved .glb and OBJ from straight above, north up:
// the picture must show the terrain as a map does, the high north-east corner top right and
// the sea bottom left, and the texture the same way round.
#include <stb_image.h>
#include <stb_image_write.h>

#include "modeler/mesh/host_mesh.h"
#include "tests/clients/clients.h"
#include "tests/modeler/mesh/terrain_fixture.h"
#include "tests/support/temp_dir.h"

namespace tf = terrain_fixture;
using test_support::TempDir;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  // The mean colour of the square around (fx, fy), given as fractions of the width and height
  // from the top left.
  std::array<double, 3> at(double fx, double fy) const {
    std::array<double, 3> sum{0, 0, 0};
    int n = 0;
    for (int y = int(fy * h) - 4; y <= int(fy * h) + 4; y++)
      for (int x = int(fx * w) - 4; x <= int(fx * w) + 4; x++, n++)
        for (int k = 0; k < 3; k++) sum[k] += rgb[3 * (std::size_t(y) * w + x) + k];
    for (double &v : sum) v /= n;
    return sum;
  }
};

// Renders MODEL; false with the client's words when it could not.
bool render(const std::string &model, Picture *picture) {
  const std::string png = model + ".png";
  test_support::ProcessResult r =
      clients::node("render.mjs", clients::quote(model) + " " + clients::quote(png));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  if (r.status != 0) return false;
  int channels = 0;
  unsigned char *pixels = stbi_load(png.c_str(), &picture->w, &picture->h, &channels, 3);
  EXPECT_NE(pixels, nullptr) << png;
  if (pixels == nullptr) return false;
  picture->rgb.assign(pixels, pixels + 3 * picture->w * picture->h);
  stbi_image_free(pixels);
  return true;
}

double brightness(const std::array<double, 3> &c) {
  return c[0] + c[1] + c[2];
}

}  // namespace

// Without vertex colours (an OBJ's are an extension that three.js leaves out under MTL
// materials) the surfaces show by their materials, and the peak by its shading: lit from
// straight above, the slopes around the high corner are darker than the flat land.
TEST(ClientRender, TopViewShowsTheTerrainAsAMap) {
  std::string why = clients::missing(true);
  if (!why.empty()) FAIL() << why;
  TempDir dir;
  tf::Options o;
  o.colours = false;
  tf::MeshPtr mesh = tf::build(o);
  for (const char *name : {"terrain.glb", "terrain.obj"}) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file(name), &error)) << error;
    Picture p;
    ASSERT_TRUE(render(dir.file(name), &p));
    // Cells of the 5 x 5-cell terrain, by their centres: column east, row north.
    auto cell = [&](int c, int r) { return p.at((c + 0.5) / 5.0, 1.0 - (r + 0.5) / 5.0); };
    std::array<double, 3> ne = cell(4, 4), sw = cell(0, 0), nw = cell(0, 4), se = cell(4, 0);
    EXPECT_GT(sw[2], sw[0] + 40) << "the sea is water blue, bottom left";
    for (const auto &land : {nw, se, ne}) {
      EXPECT_GT(land[0], land[2] + 20) << "land is an earth colour at the other corners";
    }
    EXPECT_LT(brightness(ne), brightness(nw) - 30) << "the slopes of the high corner, top right";
    EXPECT_LT(brightness(ne), brightness(se) - 30);
  }
}

TEST(ClientRender, TheTextureShowsTheRightWayRound) {
  std::string why = clients::missing(true);
  if (!why.empty()) FAIL() << why;
  TempDir dir;
  // Green, with a red texel in the north-east: the top row's last pixel.
  unsigned char pixels[6 * 6 * 3];
  for (int i = 0; i < 36; i++) pixels[3 * i] = 30, pixels[3 * i + 1] = 170, pixels[3 * i + 2] = 30;
  pixels[5 * 3] = 230, pixels[5 * 3 + 1] = 20, pixels[5 * 3 + 2] = 20;
  ASSERT_NE(stbi_write_bmp(dir.file("tex.bmp").c_str(), 6, 6, 3, pixels), 0);
  tf::Options o;
  o.colours = false;
  tf::MeshPtr mesh = tf::build(o);
  modeler::mesh_set_texture(mesh.get(), dir.file("tex.bmp"));
  for (const char *name : {"textured.glb", "textured.obj"}) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file(name), &error)) << error;
    Picture p;
    ASSERT_TRUE(render(dir.file(name), &p));
    // Texel centres: an OBJ cannot ask for clamped edges, so a viewer may blend the far edge in
    // between them.
    const double a = 1.0 / 12, b = 11.0 / 12;
    std::array<double, 3> ne = p.at(b, a), sw = p.at(a, b), nw = p.at(a, a);
    EXPECT_GT(ne[0], ne[1] + 60) << "red top right";
    EXPECT_GT(sw[1], sw[0] + 60) << "green bottom left";
    EXPECT_GT(nw[1], nw[0] + 60) << "green top left";
  }
}
