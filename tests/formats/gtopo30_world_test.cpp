// The GTOPO30 world: tile names from the edges, and 33 tiles that cover the globe once.
#include <gtest/gtest.h>

#include "formats/gtopo30_world.h"

namespace {

TEST(Gtopo30Tiles, NamesFollowTheWestEdgeAndTheNorthEdge) {
  struct {
    int west, north;
    const char *name;
  } cases[] = {{-180, 90, "W180N90.DEM"}, {140, 90, "E140N90.DEM"}, {-20, 40, "W020N40.DEM"},
               {20, -10, "E020S10.DEM"},  {0, -60, "W000S60.DEM"},  {120, -60, "E120S60.DEM"}};
  for (const auto &c : cases) {
    char name[16];
    EXPECT_EQ(gtopo30_tile_name(name, sizeof name, c.west, c.north), 0);
    EXPECT_STREQ(name, c.name);
  }
  char small[8];
  EXPECT_EQ(gtopo30_tile_name(small, sizeof small, 140, 90), 1);
  // The world: 27 tiles of 40 x 50 degrees, 6 Antarctic ones of 60 x 30.
  int area = 0;
  for (const auto &t : gtopo30_tiles) area += t.width * t.height;
  EXPECT_EQ(area, 360 * 180);
}

}  // namespace
