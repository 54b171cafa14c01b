#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/sine.h"
#include "scene_support.h"
#include "scenes/emboss_light.h"

namespace {

using tunnels_test::SceneMachine;

gfx::Plane Filled(std::uint8_t value) {
  gfx::Plane plane;
  plane.fill(value);
  return plane;
}

int At(const gfx::Plane& plane, int x, int y) { return plane[y * 320 + x]; }

// The expected brightness is (110 - |x offset|) * (110 - |y offset|) >> 6, and zero from 110 off
// onwards. The peak lies one row below light_y: a light at 100 is brightest on row 101, where 110
// * 110 >> 6 = 189. The cases at 111 off would expose a factor that went negative instead of
// stopping at zero.
TEST(EmbossLight, LightsASquareSpotThatSlopesShift) {
  struct Case {
    const char* name;
    std::int16_t light_x, light_y;
    int x, y, slope_x, expected;
  };
  const Case cases[] = {
      {"peak below the light", 160, 100, 160, 101, 0, 189},
      {"110 off in x", 160, 100, 50, 101, 0, 0},
      {"109 off in x", 160, 100, 51, 101, 0, 1},
      {"111 off in x", 160, 100, 271, 101, 0, 0},
      {"111 off in y", 160, 150, 160, 40, 0, 0},
      {"109 off in y", 160, 150, 160, 42, 0, 1},
      {"both 55 off", 160, 100, 105, 156, 0, (55 * 55) >> 6},
      {"a slope of 20 facing away", 160, 100, 160, 101, 20, (90 * 110) >> 6},
      {"a slope of -20 towards a light 20 off", 180, 100, 160, 101, -20, 189},
  };
  for (const Case& c : cases) {
    gfx::Plane height = Filled(50), output = Filled(77);
    // Changing just the right-hand neighbour gives a slope in x and leaves y flat. The slope is
    // subtracted from the offset: 20 at offset 0 leaves 90 of the 110, while -20 at offset -20
    // cancels out and restores the full 189. The base height of 50 keeps 50 - 20 inside a byte.
    height[c.y * 320 + c.x + 1] = static_cast<std::uint8_t>(50 + c.slope_x);
    scenes::EmbossLight(height, output, c.light_x, c.light_y, nullptr);
    EXPECT_EQ(At(output, c.x, c.y), c.expected) << c.name;
    // The border is never written.
    for (int x = 0; x < 320; ++x) ASSERT_TRUE(At(output, x, 0) == 77 && At(output, x, 199) == 77) << c.name;
    for (int y = 0; y < 200; ++y) ASSERT_TRUE(At(output, 0, y) == 77 && At(output, 319, y) == 77) << c.name;
  }
}

TEST(EmbossLight, OverlayAddsOnTopCappedAt250) {
  struct Case {
    int x;  // 160: light 189 there; 10: no light
    std::uint8_t overlay;
    int expected;
  };
  // The sum is capped at 250, not 255: 189 + 60 gives 249, 189 + 61 just reaches the cap and 189 +
  // 255 stays there. Column 10 is 150 off the light, so there the cap is tested on the overlay
  // alone.
  const Case cases[] = {{160, 0, 189}, {160, 50, 239}, {160, 60, 249}, {160, 61, 250},
                        {160, 255, 250}, {10, 249, 249}, {10, 255, 250}};
  for (const Case& c : cases) {
    gfx::Plane height = Filled(0), output = Filled(0), overlay = Filled(0);
    overlay[101 * 320 + c.x] = c.overlay;
    scenes::EmbossLight(height, output, 160, 100, &overlay);
    EXPECT_EQ(At(output, c.x, 101), c.expected) << c.x << " + " << int{c.overlay};
  }
}

// Against the lighting written one pixel at a time, on noise (slopes of
// either sign up to 255), with and without an overlay, for lights on the
// screen, far off it and at the ends of their range.
TEST(EmbossLight, MatchesThePixelByPixelLighting) {
  const auto falloff = [](int distance) { return distance <= 110 ? 110 - distance : 0; };
  gfx::Plane height, overlay, output;
  tunnels_test::FillNoise(height);
  for (int i = 0; i < gfx::kPlaneSize; ++i) overlay[i] = static_cast<std::uint8_t>(i % 7 == 0 ? height[i ^ 1] : 0);
  const std::pair<int, int> lights[] = {{160, 100}, {10, 480}, {-300, 50}, {700, -200}, {-32768, 32767}, {32767, -32768}};
  for (auto [light_x, light_y] : lights) {
    for (const gfx::Plane* added : {static_cast<const gfx::Plane*>(nullptr), static_cast<const gfx::Plane*>(&overlay)}) {
      output.fill(77);
      scenes::EmbossLight(height, output, static_cast<std::int16_t>(light_x), static_cast<std::int16_t>(light_y), added);
      for (int y = 1; y < 199; ++y) {
        for (int x = 1; x < 319; ++x) {
          const int i = y * 320 + x;
          const int a = std::abs(height[i + 1] - height[i - 1] + light_x - x);
          const int b = std::abs(height[i + 320] - height[i - 320] + light_y + 1 - y);
          int expected = (falloff(a) * falloff(b)) >> 6;
          if (added != nullptr && overlay[i] != 0) expected = std::min(expected + overlay[i], 250);
          ASSERT_EQ(output[i], expected) << x << "," << y << " light " << light_x << "," << light_y;
        }
      }
    }
  }
}

// A tile whose every pixel differs from its neighbours and the tile's own copy.
int TileValue(int x, int y) { return 8 + (x * 3 + y * 5) % 112; }

// The source tile sits in columns 0 to 89 of rows 90 to 179, not in the top left corner. TileValue
// yields 8 to 119, so a tile pixel can't be mistaken for the zero around it.
void DrawTile() {
  gfx::PlaneB.fill(0);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 90; ++x) gfx::PlaneB[(90 + y) * 320 + x] = static_cast<std::uint8_t>(TileValue(x, y));
  }
}

TEST(TileTexture, RepeatsTheTileOverThePlane) {
  DrawTile();
  scenes::TileTextureSquare();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int expected = x < 180 && y < 180 ? TileValue(x % 90, y % 90) : 0;
      ASSERT_EQ(At(gfx::PlaneB, x, y), expected) << "square only, " << x << "," << y;
    }
  }
  DrawTile();
  scenes::TileTexture();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(At(gfx::PlaneB, x, y), TileValue(x % 90, y % 90)) << x << "," << y;
  }
}

// Glyphs all white, so the overlay text and the raised lettering are solid.
void DrawFixtures() {
  gfx::PlaneA.fill(255);
  DrawTile();
}

TEST(RunEmbossLight, OneFrameUsesTheRiseBeforeItsDecrease) {
  SceneMachine machine;
  DrawFixtures();
  // The end position is published before the scene starts, so it draws a single frame.
  music::MusicPosition = 0x0630;
  machine.Drive([](std::uint64_t) {});
  scenes::RunEmbossLight();
  // The light is placed with the starting phase of 80, whose half and quarter are the angles 40
  // and 20, and with the full rise of 300. Both variables then move on, to 104 and 296.
  EXPECT_EQ(scenes::LightX, 160 + gfx::ScaledSin(-150, 40));
  EXPECT_EQ(scenes::LightY, 100 + gfx::ScaledCos(80, 20) + 300);
  EXPECT_EQ(scenes::LightRise, 296);
  EXPECT_EQ(scenes::LightPhase, 104);
  // The set-up left PlaneB tiled and the lettering raised into the height map.
  EXPECT_EQ(At(gfx::PlaneB, 250, 10), TileValue(250 % 90, 10));
  EXPECT_GE(At(gfx::PlaneE, 160, 100), 250);  // 254, less what the blurs truncate
}

TEST(RunEmbossLight, LightRisesThenTheTextFades) {
  SceneMachine machine;
  DrawFixtures();
  std::vector<int> rises;
  constexpr int kFrames = 80;
  machine.Drive([&](std::uint64_t) {
    // A value is recorded when it changes, because one frame may span several ticks.
    if (rises.empty() || rises.back() != scenes::LightRise) rises.push_back(scenes::LightRise);
    // After frame 79 the next frame is the last.
    if (scenes::LightPhase >= 80 + 24 * (kFrames - 1)) music::MusicPosition = 0x0630;
  });
  scenes::RunEmbossLight();

  // Falling from 300 to 0 in steps of 4 takes 75 decreases, which makes 76 distinct values with
  // the first. Further frames leave the rise at 0 and add no entry.
  ASSERT_EQ(rises.size(), 76u);
  for (std::size_t k = 0; k < rises.size(); ++k) EXPECT_EQ(rises[k], 300 - 4 * static_cast<int>(k)) << k;
  EXPECT_EQ(scenes::LightPhase, 80 + 24 * kFrames);
  // The fade starts on frame 75, where the rise reaches 0: six fades of 10.
  const auto text_begin = gfx::PlaneD.begin() + 80 * 320, text_end = gfx::PlaneD.begin() + 130 * 320;
  EXPECT_EQ(*std::max_element(text_begin, text_end), 255 - 6 * 10);
  EXPECT_EQ(At(gfx::PlaneD, 100, 100), 195);  // inside the "p"
}

}  // namespace
