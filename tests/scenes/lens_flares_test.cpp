/*
 * Checks where each lens flare lands, how it is clipped and added to PlaneC, and when its offsets
 * advance. The scene keeps its offsets, angle and sprite sheet in globals, so the fixture resets
 * state before each test, and a test then sets offsets and fills the sprites before calling
 * AddFlare. Expected pixels are compared over the plane or at chosen points.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/planes.h"
#include "gfx/sine.h"
#include "scenes/lens_flares.h"

namespace {

class LensFlares : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::ResetSineTable();
    gfx::BuildSineTable();
    scenes::ResetLensFlares();
    gfx::PlaneC.fill(0);
  }
  static void SetOffsets(std::int16_t x, std::int16_t y) {
    scenes::FlareOffsetX = x;
    scenes::FlareOffsetY = y;
  }
};

TEST_F(LensFlares, FlareEightProjectsFarOppositeTheOffset) {
  struct Case {
    std::int16_t x, y;
    int column, row;
  };
  // Flare 8 sits at minus 2.5 times the offset from the centre (160, 100), truncated toward zero:
  // 49 gives 122, so column 38 and row -22.
  const Case cases[] = {{-50, 0, 285, 100}, {49, 49, 38, -22}, {0, -30, 160, 175}, {0, 0, 160, 100}};
  for (const Case& c : cases) {
    SetOffsets(c.x, c.y);
    const scenes::FlarePosition at = scenes::ProjectFlare(8);
    EXPECT_EQ(at.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(at.row, c.row) << c.x << "," << c.y;
  }
}

TEST_F(LensFlares, DiscsAreCutAtEveryEdgeWithoutWrapping) {
  struct Case {
    std::int16_t x, y;
    int left, right, top, bottom;  // the drawn rectangle, inclusive
  };
  // The uncut disc is 90 by 70, starting 45 left of and 45 above its centre. Centre (38, -22)
  // spans columns -7 to 82 and rows -67 to 2, leaving 0 to 82 and 0 to 2.
  const Case cases[] = {{-50, 0, 240, 319, 55, 124}, {49, 49, 0, 82, 0, 2}};
  for (const Case& c : cases) {
    scenes::FlareSprite.fill(1);
    gfx::PlaneC.fill(0);
    SetOffsets(c.x, c.y);
    scenes::AddFlare(8);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(gfx::PlaneC[y * 320 + x], inside ? 1 : 0) << c.x << "," << c.y << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(LensFlares, SumsSaturateAt255) {
  // On a background of 200, 55 just reaches 255, while 56 would wrap to 0 in a byte.
  const std::pair<int, int> cases[] = {{0, 200}, {54, 254}, {55, 255}, {56, 255}, {255, 255}};
  for (auto [sprite, expected] : cases) {
    // Flare 0 is the glow, drawn without clipping; flare 5 a clipped disc.
    for (int flare : {0, 5}) {
      scenes::FlareSprite.fill(static_cast<std::uint8_t>(sprite));
      gfx::PlaneC.fill(200);
      SetOffsets(0, 0);  // every flare on the centre
      scenes::AddFlare(flare);
      EXPECT_EQ(gfx::PlaneC[100 * 320 + 160], expected) << "flare " << flare << ", sprite " << sprite;
      // The corner lies outside both flares, so it must keep its background.
      EXPECT_EQ(gfx::PlaneC[0], 200) << "flare " << flare << ", sprite " << sprite;
    }
  }
}

TEST_F(LensFlares, GlowBlockStopsAboveTheDiscRows) {
  // Disc tops where the glow copy reaches into rows 90..93 of the picture.
  gfx::PlaneB.fill(0);
  for (int y = 90; y < 94; ++y) std::fill_n(gfx::PlaneB.begin() + y * 320 + 247, 50, std::uint8_t{77});
  scenes::BuildFlareSprites();
  EXPECT_EQ(scenes::FlareSprite[46 * 320], 77);
  EXPECT_EQ(scenes::FlareSprite[49 * 320 + 49], 77);
  for (int offset : {-50, 0, 49}) {
    const auto o = static_cast<std::int16_t>(offset);
    SetOffsets(o, o);
    scenes::AddFlare(0);
  }
  // PlaneC started at zero, so a single 77 here would mean the glow had read sprite rows 46 to 49.
  EXPECT_TRUE(std::all_of(gfx::PlaneC.begin(), gfx::PlaneC.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST_F(LensFlares, EachFrameDrawsWithTheOffsetsOfTheFrameBefore) {
  // Values 1 to 7 are never zero and stay small enough that nine overlapping flares reach at most
  // 63, so saturation cannot hide a difference.
  for (std::size_t i = 0; i < scenes::FlareSprite.size(); ++i) scenes::FlareSprite[i] = static_cast<std::uint8_t>(1 + i % 7);
  const auto nine_flares = [] {
    gfx::PlaneC.fill(0);
    for (int i = 0; i < 9; ++i) scenes::AddFlare(i);
    return gfx::PlaneC;
  };
  const gfx::Plane at_start = nine_flares();  // offsets (0, -30)
  gfx::PlaneC.fill(0);
  scenes::DrawLensFlares();
  EXPECT_EQ(gfx::PlaneC, at_start);
  EXPECT_EQ(scenes::FlareAngle, 15);
  EXPECT_EQ(scenes::FlareOffsetX, gfx::ScaledSin(50, 15));
  EXPECT_EQ(scenes::FlareOffsetY, gfx::ScaledCos(50, 7));
  // Redrawing with the advanced offsets must differ, or the equality above would prove nothing
  // about order.
  EXPECT_NE(nine_flares(), at_start);
}

}  // namespace
