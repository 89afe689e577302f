// The print settings as a person types them in the windowed host's Save.
#include <gtest/gtest.h>

#include <string>

#include "modeler/host_options.h"

namespace {

TEST(PrintFields, TypedSettingsBecomeSaveOptionsOrARefusalNamingTheField) {
  struct Case {
    const char *size, *base, *bands, *path;
    const char *refused;  // in the reason; "" when taken
    double print_size, base_mm;
    int band_count;
  } cases[] = {
      {"", "", "", "t.stl", "", 0, -1, 0},
      {"150", "", "", "t.stl", "", 150, -1, 0},
      {"120.5", "3", "4", "t.3mf", "", 120.5, 3, 4},
      {"abc", "", "", "t.stl", "Print size (mm): 'abc' is not a number", 0, 0, 0},
      {"-5", "", "", "t.stl", "Print size (mm): '-5'", 0, 0, 0},
      {"", "3", "", "t.stl", "Base (mm): needs a print size", 0, 0, 0},
      {"150", "", "2.5", "t.3mf", "Bands: '2.5' is not a whole number from 1 to 64", 0, 0, 0},
      {"150", "", "65", "t.3mf", "Bands: '65'", 0, 0, 0},
      // Fields the format does not take are left out, not refused: they stay for the next save.
      {"150", "2", "3", "t.obj", "", 0, -1, 0},
      {"150", "2", "3", "t.STL", "", 150, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.size) + "|" + c.base + "|" + c.bands + "|" + c.path);
    modeler::MeshSaveOptions options;
    options.stl_base_depth = 9.0;  // as --stl-base gave it
    std::string why;
    const bool taken =
        modeler::print_fields_to_options(c.size, c.base, c.bands, c.path, &options, &why);
    if (*c.refused != '\0') {
      EXPECT_FALSE(taken);
      EXPECT_NE(why.find(c.refused), std::string::npos) << why;
      EXPECT_EQ(options.stl_base_depth, 9.0) << "the options changed on a refusal";
      continue;
    }
    ASSERT_TRUE(taken) << why;
    EXPECT_EQ(options.print_size_mm, c.print_size);
    EXPECT_EQ(options.base_mm, c.base_mm);
    EXPECT_EQ(options.bands, c.band_count);
    EXPECT_EQ(options.stl_base_depth, *c.base != '\0' ? -1.0 : 9.0);
  }
}

}  // namespace
