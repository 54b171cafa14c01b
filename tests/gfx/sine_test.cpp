// The sine table and the scaled lookups.
#include <gtest/gtest.h>

#include "gfx/sine.h"

namespace {

// Checks the sine table at its turning points, then the lookups that scale it by a signed radius.
// Both table builders run first, as the lookups read the shared table.
TEST(Sine, ScaledLookups) {
  gfx::ResetSineTable();
  gfx::BuildSineTable();
  const std::pair<int, int> entries[] = {{0, 0},      {180, 32767}, {181, 32766}, {360, 0},
                                         {361, -285}, {540, -32767}, {719, -285}, {60, 16384}};
  for (auto [index, value] : entries) EXPECT_EQ(gfx::SineTable[index], value) << index;

  struct Case {
    std::int16_t r;
    std::uint16_t angle;
    bool cosine;
    int expected;
  };
  // Products are divided by 32768 and rounded down, not towards zero: 100 * 32767 gives 99, but
  // -100 * 32767 gives -100.
  const Case cases[] = {
      {32767, 180, false, 32766}, {100, 0, true, 99},    {100, 360, true, -100},
      {150, 180, false, 149},     {-150, 180, false, -150}, {-1, 1, false, -1},
      {1234, 0, false, 0},        {-1234, 0, false, 0},
  };
  for (const Case& c : cases) {
    const int got = c.cosine ? gfx::ScaledCos(c.r, c.angle) : gfx::ScaledSin(c.r, c.angle);
    EXPECT_EQ(got, c.expected) << c.r << " " << c.angle;
  }
  // Angles that land on the same index.
  const std::pair<std::uint16_t, std::uint16_t> same[] = {{720, 0}, {1440, 0}, {32768, 0}, {33000, 232}};
  for (auto [angle, index] : same) EXPECT_EQ(gfx::ScaledSin(20000, angle), gfx::ScaledSin(20000, index)) << angle;
  // Cosine is sine 180 entries on: 65500 + 180 = 65680, which wraps at 65536 to 144.
  EXPECT_EQ(gfx::ScaledCos(20000, 65500), gfx::ScaledSin(20000, 144));
}

}  // namespace
