// Numbers in the host's fields: rounded to the field's width, never cut to their tail.
#include "modeler/window/field_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Six pixels a character, so that room is counted in characters.
int six_each(const std::string &text) {
  return 6 * static_cast<int>(text.size());
}

TEST(NumberThatFits, RoundsToTheFieldNotToItsTail) {
  struct Case {
    double value;
    int chars;
    const char *shown;
  };
  const Case cases[] = {
      {703.1111111111112, 17, "703.1111111111112"},  // fits as it is
      {703.1111111111112, 10, "703.111111"},         // the km field of a 1 / 9 degree width
      {703.1111111111112, 4, "703"},
      {80.0, 10, "80"},
      {0.30000000000000004, 6, "0.3"},  // trailing zeros of the rounding dropped
      {-0.0004, 4, "0"},                // no "-0"
      {123456789.5, 8, "1.23e+08"},     // the whole part alone is too wide
      {1e300, 5, "#"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(modeler::number_that_fits(c.value, 6 * c.chars, six_each), c.shown)
        << c.value << " in " << c.chars << " characters";
}

}  // namespace
