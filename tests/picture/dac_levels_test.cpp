// The pictures' enlargement by nearest neighbour.
#include <gtest/gtest.h>

#include <vector>

#include "picture/dac_levels.h"
#include "pc/board.h"

namespace {

// Enlarges a 320x200 frame to 1600x1200 and samples pixels on both sides of block edges: x 4 and 5
// belong to source columns 0 and 1, y 5 and 6 to rows 0 and 1.
TEST(ScaleNearest, EverySourcePixelBecomesAnExactFiveBySixBlock) {
  std::vector<std::uint8_t> screen(pc::kFrameBytes);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  const auto big = picture::ScaleNearest(screen, 320, 200, 1600, 1200);
  ASSERT_EQ(big.size(), 1600u * 1200u);
  for (int y : {0, 5, 6, 1199}) {
    for (int x : {0, 4, 5, 1599}) {
      EXPECT_EQ(big[static_cast<std::size_t>(y * 1600 + x)], screen[static_cast<std::size_t>((y / 6) * 320 + x / 5)])
          << x << "," << y;
    }
  }
}

}  // namespace
