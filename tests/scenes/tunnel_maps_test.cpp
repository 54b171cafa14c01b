#include <gtest/gtest.h>

#include <algorithm>

#include "scene_support.h"
#include "scenes/tunnel_maps.h"

namespace {

using scenes::AngleMap;
using scenes::DistanceMap;

int MapAt(const gfx::Plane& map, int x, int y) { return map[y * 320 + x]; }

// The map value joined to a full turn by the pixel's quarter.
int FullTurn(int x, int y) { return MapAt(AngleMap(), x, y) + scenes::QuadrantOffset(x, y); }

// Distance between two full-turn angles, going the short way round.
int TurnGap(int a, int b) {
  const int gap = std::abs(a - b) % 720;
  return std::min(gap, 720 - gap);
}

class TunnelMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::PlaneC.fill(3);
    scenes::BuildTunnelMaps();
  }
  tunnels_test::SceneMachine machine_;
};

TEST_F(TunnelMaps, CentreCellTakesTheLastPlotOfRadiusOne) {
  EXPECT_EQ(MapAt(AngleMap(), 160, 100), 180);
  EXPECT_EQ(MapAt(DistanceMap(), 160, 100), 1);
  EXPECT_TRUE(tunnels_test::AllZero(gfx::PlaneC));
}

TEST_F(TunnelMaps, DistanceAlongTheAxesIsOneMoreThanThePixelCount) {
  for (int k = 0; k < 60; ++k) {
    EXPECT_EQ(MapAt(DistanceMap(), 160 + k, 100), k + 1) << k;
    EXPECT_EQ(MapAt(DistanceMap(), 160, 100 + k), k + 1) << k;
  }
}

TEST_F(TunnelMaps, ValuesStayInTheirRanges) {
  EXPECT_LE(*std::max_element(AngleMap().begin(), AngleMap().end()), 180);
  EXPECT_LE(*std::max_element(DistanceMap().begin(), DistanceMap().end()), 189);
}

TEST_F(TunnelMaps, QuartersAreMirroredWithTheAngleTurnedRound) {
  for (int dy = 0; dy < 100; ++dy) {
    for (int dx = 0; dx < 160; ++dx) {
      const int q = MapAt(AngleMap(), 160 + dx, 100 + dy);
      ASSERT_EQ(MapAt(AngleMap(), 159 - dx, 100 + dy), 180 - q);
      ASSERT_EQ(MapAt(AngleMap(), 159 - dx, 99 - dy), q);
      ASSERT_EQ(MapAt(AngleMap(), 160 + dx, 99 - dy), 180 - q);
      const int d = MapAt(DistanceMap(), 160 + dx, 100 + dy);
      ASSERT_EQ(MapAt(DistanceMap(), 159 - dx, 100 + dy), d);
      ASSERT_EQ(MapAt(DistanceMap(), 159 - dx, 99 - dy), d);
      ASSERT_EQ(MapAt(DistanceMap(), 160 + dx, 99 - dy), d);
    }
  }
}

TEST_F(TunnelMaps, FullTurnAngleRunsOnAcrossEveryAxis) {
  // Pixel pairs facing each other over an axis, leaving out the centre's 2 x 2.
  struct Axis {
    const char* name;
    int x, y, step_x, step_y, count;
    int across_x, across_y;
  };
  const Axis axes[] = {
      {"right", 161, 100, 1, 0, 159, 0, -1},
      {"top", 160, 0, 0, 1, 99, -1, 0},
      {"left", 0, 100, 1, 0, 159, 0, -1},
      {"bottom", 160, 101, 0, 1, 99, -1, 0},
  };
  for (const Axis& axis : axes) {
    for (int k = 0; k < axis.count; ++k) {
      const int x = axis.x + k * axis.step_x, y = axis.y + k * axis.step_y;
      // The jump, as arc length at the pixel's distance, stays within about
      // two pixels (240 half degrees at distance 1).
      const int gap = TurnGap(FullTurn(x, y), FullTurn(x + axis.across_x, y + axis.across_y));
      ASSERT_LE(gap * MapAt(DistanceMap(), x, y), 240) << axis.name << " " << x << "," << y;
    }
  }
  // The side axes are hit exactly: 180 on the right, 540 on the left.
  for (int x = 161; x < 320; ++x) {
    ASSERT_EQ(FullTurn(x, 100), 180) << x;
    ASSERT_EQ(FullTurn(x, 99), 180) << x;
    ASSERT_EQ(FullTurn(319 - x, 100), 540) << x;
    ASSERT_EQ(FullTurn(319 - x, 99), 540) << x;
  }
  // Far out the top and bottom axes lie within a half degree or so of 360 and 720.
  EXPECT_LE(TurnGap(FullTurn(159, 0), 360), 1);
  EXPECT_LE(TurnGap(FullTurn(160, 0), 360), 1);
  EXPECT_LE(TurnGap(FullTurn(159, 199), 720), 1);
  EXPECT_LE(TurnGap(FullTurn(160, 199), 0), 1);
}

TEST(TunnelLookup, WrapsOnceAndNeverPassesColumnOrRow185) {
  constexpr std::uint16_t kQuadrantOffsets[] = {0, 180, 360, 540};
  int widest_column = 0, widest_row = 0;
  for (int scroll = 0; scroll <= 185; ++scroll) {
    const auto s = static_cast<std::uint16_t>(scroll);
    for (int a = 0; a <= 180; ++a) {
      for (std::uint16_t q : kQuadrantOffsets) {
        widest_column = std::max<int>(widest_column, scenes::TunnelColumn(static_cast<std::uint16_t>(a), q, s));
      }
    }
    for (int r = 0; r <= 180; ++r) widest_row = std::max<int>(widest_row, scenes::TunnelRow(static_cast<std::uint16_t>(r), s));
  }
  // The opening tunnel passes distances with its fixed depth scroll.
  for (int d = 0; d <= 189; ++d) widest_row = std::max<int>(widest_row, scenes::TunnelRow(static_cast<std::uint16_t>(d), 140));
  EXPECT_EQ(widest_column, 185);
  EXPECT_EQ(widest_row, 185);
  EXPECT_EQ(scenes::TunnelColumn(180, 540, 185), 185);  // 365, one subtraction only
  EXPECT_EQ(scenes::TunnelRow(184, 0), 184);
  EXPECT_EQ(scenes::TunnelRow(185, 0), 5);
  // The bottom axis joins: a full turn lands where angle 0 does.
  for (int s = 5; s < 185; ++s) {
    const auto scroll = static_cast<std::uint16_t>(s);
    EXPECT_EQ(scenes::TunnelColumn(180, 540, scroll), scenes::TunnelColumn(0, 0, scroll)) << s;
  }
}

// The vectorised run of lookups against the one-pixel functions, on the
// real maps: every pixel, row values across the range the scenes pass (up
// to 189), scrolls across theirs.
TEST_F(TunnelMaps, TexelOffsetsMatchEachPixelsLookup) {
  gfx::Plane rows;
  for (int i = 0; i < gfx::kPlaneSize; ++i) rows[i] = static_cast<std::uint8_t>(i * 7 % 190);
  const auto row_offsets = scenes::BuildRowOffsetTable();
  std::array<std::uint16_t, 320> offsets;
  using Scroll = std::uint16_t;
  for (Scroll angle_scroll : {Scroll{0}, Scroll{1}, Scroll{4}, Scroll{5}, Scroll{100}, Scroll{184}, Scroll{185}}) {
    for (Scroll depth_scroll : {Scroll{0}, Scroll{3}, Scroll{5}, Scroll{140}, Scroll{184}, Scroll{185}}) {
      for (int y = 0; y < 200; ++y) {
        scenes::TunnelTexelOffsets(&scenes::ColumnMap()[y * 320], &rows[y * 320], 320, angle_scroll, depth_scroll,
                                   offsets.data());
        for (int x = 0; x < 320; ++x) {
          const int i = y * 320 + x;
          const int expected = row_offsets[scenes::TunnelRow(rows[i], depth_scroll)] +
                               scenes::TunnelColumn(AngleMap()[i], scenes::QuadrantOffset(x, y), angle_scroll);
          ASSERT_EQ(offsets[x], expected) << x << "," << y << " scrolls " << angle_scroll << ", " << depth_scroll;
        }
      }
    }
  }
}

}  // namespace
