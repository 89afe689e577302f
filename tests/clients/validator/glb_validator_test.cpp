// Every kind of .glb the host writes passes the Khronos glTF validator with no error and no
// warning: colours or none, a texture, the sphere, a terrain with a hole, names that are not
// UTF-8, points alone, nothing at all.
#include <stb_image_write.h>

#include "modeler/mesh/host_mesh.h"
#include "modeler/mesh/mesh_origin.h"
#include "tests/clients/clients.h"
#include "tests/modeler/mesh/terrain_fixture.h"
#include "tests/support/temp_dir.h"

namespace tf = terrain_fixture;

TEST(GlbValidator, EveryKindOfSavedGlbIsValid) {
  std::string why = clients::missing(false);
  if (!why.empty()) FAIL() << why;
  test_support::TempDir dir;
  unsigned char pixels[4 * 3 * 3] = {};
  ASSERT_NE(stbi_write_bmp(dir.file("tex.bmp").c_str(), 4, 3, 3, pixels), 0);

  struct Case {
    const char *file;
    tf::Options options;
    bool texture;
  };
  std::vector<Case> cases;
  tf::Options o;
  cases.push_back({"colours.glb", o, false});
  cases.push_back({"textured.glb", o, true});
  o.colours = false;
  cases.push_back({"plain.glb", o, false});
  o.uv = false;
  o.sphere = true;
  cases.push_back({"sphere.glb", o, false});
  o.sphere = false;
  o.sea_points = false;
  cases.push_back({"hole.glb", o, false});
  o.sea_name = "\x8a\x43";  // Shift-JIS
  o.land_name = "\xff\xfeland";
  o.sea_points = true;
  cases.push_back({"names.glb", o, false});

  std::string files;
  for (const Case &c : cases) {
    tf::MeshPtr mesh = tf::build(c.options);
    if (c.texture) modeler::mesh_set_texture(mesh.get(), dir.file("tex.bmp"));
    std::string error;
    ASSERT_TRUE(modeler::mesh_save(mesh.get(), dir.file(c.file), &error)) << error;
    files += " " + clients::quote(dir.file(c.file));
  }
  // A mesh that says where it lies, in its scene's extras.
  tf::MeshPtr placed = tf::build(tf::Options());
  modeler::MeshOrigin origin;
  origin.known = true;
  origin.mode = "LOCAL";
  origin.projection = "+proj=sterea +lat_0=46.3 +lon_0=8.5 +k=0.9999 +ellps=WGS84";
  modeler::mesh_set_origin(placed.get(), origin);
  std::string error;
  ASSERT_TRUE(modeler::mesh_save(placed.get(), dir.file("placed.glb"), &error)) << error;
  files += " " + clients::quote(dir.file("placed.glb"));
  tf::MeshPtr empty(modeler::mesh_create());
  ASSERT_TRUE(modeler::mesh_save(empty.get(), dir.file("empty.glb"), &error)) << error;
  MeshEditOp *edit = modeler::mesh_edit_begin(empty.get(), 0, 0, 1);
  double xyz[2][3] = {{1, 2, 3}, {4, 5, 6}};
  for (auto &p : xyz) edit->addPoint(edit->state, p);
  edit->done(edit->state, EDERR_NONE, 0);
  ASSERT_TRUE(modeler::mesh_save(empty.get(), dir.file("points.glb"), &error)) << error;
  files +=
      " " + clients::quote(dir.file("empty.glb")) + " " + clients::quote(dir.file("points.glb"));

  test_support::ProcessResult r = clients::node("validate.mjs", files);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("names.glb: 0 errors, 0 warnings"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("placed.glb: 0 errors, 0 warnings"), std::string::npos) << r.out;
}
