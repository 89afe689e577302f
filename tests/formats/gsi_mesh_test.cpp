// The GSI mesh: codes, file and folder names from a mesh's place, and back.
#include <gtest/gtest.h>

#include "formats/gsi_mesh.h"

namespace {

TEST(GsiMeshNames, FirstAndSecondOrderMeshesNameTheSameFile) {
  struct {
    int p, u, a, b;  // first-order mesh, second-order mesh (a from the south, b from the west)
    int x, y;
    int code;
    const char *file, *folder;
  } cases[] = {
      {56, 40, 4, 2, 1122, 452, 564042, "564042.MEM", "5640"},
      {58, 41, 1, 3, 1131, 465, 584113, "584113.MEM", "5841"},
      {30, 22, 0, 0, 976, 240, 302200, "302200.MEM", "3022"},
      {68, 49, 7, 7, 1199, 551, 684977, "684977.MEM", "6849"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(gsi_mesh_x(c.u, c.b), c.x) << c.file;
    EXPECT_EQ(gsi_mesh_y(c.p, c.a), c.y) << c.file;
    EXPECT_EQ(gsi_mesh_p(c.y), c.p) << c.file;
    EXPECT_EQ(gsi_mesh_u(c.x), c.u) << c.file;
    EXPECT_EQ(gsi_mesh_code(c.x, c.y), c.code) << c.file;
    char name[16];
    ASSERT_EQ(gsi_mesh_file_name(name, sizeof name, c.x, c.y), 0) << c.file;
    EXPECT_STREQ(name, c.file);
    ASSERT_EQ(gsi_mesh_folder_name(name, sizeof name, c.p, c.u), 0) << c.file;
    EXPECT_STREQ(name, c.folder);
  }
  char small[5];
  EXPECT_EQ(gsi_mesh_file_name(small, sizeof small, 1122, 452), 1) << "no room for the name";
  EXPECT_EQ(gsi_mesh_folder_name(small, sizeof small - 1, 56, 40), 1) << "no room for the end";
}

}  // namespace
