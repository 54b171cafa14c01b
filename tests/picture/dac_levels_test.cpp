// The pictures' enlargement by nearest neighbour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "picture/dac_levels.h"
#include "pc/board.h"

namespace {

TEST(ScaleNearest, EverySourcePixelBecomesAnExactFiveBySixBlock) {
  std::vector<std::uint8_t> rgb(pc::kFrameBytes * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 960);
  const auto big = picture::ScaleNearest(rgb, 320, 200, 1600, 1200);
  for (int y : {0, 5, 6, 1199}) {
    for (int x : {0, 4, 5, 1599}) {
      const std::size_t from = static_cast<std::size_t>((y / 6) * 320 + x / 5) * 3;
      const std::size_t to = static_cast<std::size_t>(y * 1600 + x) * 3;
      EXPECT_EQ(std::memcmp(&rgb[from], &big[to], 3), 0) << x << "," << y;
    }
  }
}

}  // namespace
