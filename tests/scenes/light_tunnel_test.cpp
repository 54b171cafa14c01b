/*
 * Checks the light tunnel from its depth table and per-pixel render up to whole runs with
 * scrolling, zoom, palette fade and clean-up. A render reads the texture in PlaneB, the maps made
 * by the set-up and the two global scrolls, and writes PlaneC. Whole runs end through the music
 * position or the quit flag set in a tick callback. Cases that compare a finished frame render it
 * again, since a run clears PlaneC on its way out.
 */
#include <gtest/gtest.h>

#include "scene_support.h"
#include "scenes/light_tunnel.h"
#include "scenes/tunnel_maps.h"

namespace {

namespace lt = scenes::light_tunnel;
using tunnels_test::AllZero;
using tunnels_test::SceneMachine;

// Runs the tunnel once with the position fixed at position.
void RunWithPosition(SceneMachine& machine, std::uint16_t position, std::uint16_t end, std::uint16_t fade) {
  music::MusicPosition = position;
  machine.Drive([](std::uint64_t) {});
  scenes::RunLightTunnel(end, fade);
}

TEST(LightTunnel, DepthTableFallsWithDistance) {
  SceneMachine machine;
  scenes::SetUpLightTunnel();
  const std::pair<int, int> cases[] = {{16, 160}, {17, 146}, {20, 114}, {50, 36}, {100, 17}, {189, 8}};
  for (auto [distance, depth] : cases) EXPECT_EQ(lt::DepthTable[distance], depth) << distance;
}

TEST(LightTunnel, FarEndIsBlackAndTheWallBrightensOutwards) {
  SceneMachine machine;
  // With a flat texture the scrolls and the texel chosen don't matter, which leaves the shading
  // alone: the average of texel and distance, such as (200 + 100) >> 1 = 150.
  gfx::PlaneB.fill(200);
  scenes::SetUpLightTunnel();
  scenes::RenderLightTunnel();
  for (int i = 0; i < gfx::kPlaneSize; ++i) {
    const int d = scenes::DistanceMap()[i];
    ASSERT_EQ(gfx::PlaneC[i], d < 16 ? 0 : (200 + d) >> 1) << i;
  }
}

TEST(LightTunnel, ScrollsWrapOnlyAbove185) {
  struct Case {
    std::uint16_t angle, depth, angle_after, depth_after;
  };
  // A frame adds 1 to the angle scroll and 3 to the depth scroll, then takes off 180 if the result
  // is above 185. So 182 + 3 stays at 185, while 183 + 3 = 186 becomes 6. The two wrap
  // independently, as the last case shows.
  const Case cases[] = {{0, 0, 1, 3}, {184, 182, 185, 185}, {185, 185, 6, 8}, {100, 183, 101, 6}};
  for (const Case& c : cases) {
    SceneMachine machine;
    lt::AngleScroll = c.angle;
    lt::DepthScroll = c.depth;
    RunWithPosition(machine, 0x0A3F, 0x0A3F, 0x083C);
    EXPECT_EQ(lt::AngleScroll, c.angle_after) << c.angle;
    EXPECT_EQ(lt::DepthScroll, c.depth_after) << c.depth;
  }
}

TEST(LightTunnel, ZoomWindowAlwaysLiesInsideThePlane) {
  scenes::ResetLightTunnel();
  gfx::BuildSineTable();
  // 15 is odd, so 65536 steps visit every angle.
  for (int step = 0; step < 65536; ++step) {
    scenes::MoveZoomWindow();
    // The window is 160 by 100, so its top left corner may be at most at row 99 and column 159 for
    // the last pixel to stay inside the 320 by 200 plane.
    ASSERT_LE(lt::ZoomWindowOffset / 320, 99) << lt::ZoomAngle;
    ASSERT_LE(lt::ZoomWindowOffset % 320, 159) << lt::ZoomAngle;
  }
  // After 65536 steps the 16-bit angle is back at its start, which confirms the full cycle.
  EXPECT_EQ(lt::ZoomAngle, 0);
}

TEST(LightTunnel, OnlyTheKeptRunLeavesItsFrameOnTheScreen) {
  struct Case {
    std::uint8_t variant;
    std::uint16_t keep;
  };
  const Case cases[] = {{scenes::kPlainTunnel, 0}, {scenes::kEmbossedZoomTunnel, 0}, {scenes::kFlareTunnel, 1}};
  for (const Case& c : cases) {
    SceneMachine machine;
    tunnels_test::FillPattern(gfx::PlaneB);
    scenes::TunnelVariant = c.variant;
    scenes::KeepLastFrame = c.keep;
    RunWithPosition(machine, 0x1A3F, 0x1A3F, 0x183C);
    // PlaneC is cleared in both cases; KeepLastFrame decides about video memory alone.
    EXPECT_TRUE(AllZero(gfx::PlaneC)) << int{c.variant};
    EXPECT_EQ(AllZero(gfx::VideoMemory()), c.keep == 0) << int{c.variant};
  }
}

TEST(LightTunnel, EmbossedRunShowsItsWindowDoubled) {
  SceneMachine machine;
  tunnels_test::FillPattern(gfx::PlaneB);
  scenes::TunnelVariant = scenes::kEmbossedZoomTunnel;
  scenes::KeepLastFrame = 1;  // to look at the frame afterwards
  lt::AngleScroll = 40;
  lt::DepthScroll = 70;
  lt::ZoomWindowOffset = 99 * 320 + 159;  // the farthest corner the swing reaches
  RunWithPosition(machine, 0x163F, 0x163F, 0x143C);

  // Render the same frame again from the scrolls it was drawn with.
  lt::AngleScroll = 40;
  lt::DepthScroll = 70;
  scenes::RenderLightTunnel();
  const gfx::Plane& video = gfx::VideoMemory();
  for (int j = 0; j < 100; ++j) {
    for (int i = 0; i < 160; ++i) {
      const std::uint8_t v = gfx::PlaneC[99 * 320 + 159 + j * 320 + i];
      // One window pixel covers a 2 by 2 block on the screen: itself, its right neighbour and the
      // two below, 320 bytes further on.
      for (int block : {0, 1, 320, 321}) ASSERT_EQ(video[2 * j * 320 + 2 * i + block], v) << i << "," << j;
    }
  }
}

// WorkPalette after steps from flat 44 towards target.
gfx::Palette FadedFromGrey(const gfx::Palette& target, int steps) {
  // FadeStep works on the global WorkPalette, so the palette is saved and put back. Without that,
  // the caller would compare the expected palette with itself.
  const gfx::Palette kept = gfx::WorkPalette;
  gfx::WorkPalette.fill(44);
  for (int k = 0; k < steps; ++k) gfx::FadeStep(target);
  const gfx::Palette faded = gfx::WorkPalette;
  gfx::WorkPalette = kept;
  return faded;
}

TEST(LightTunnel, FadesFromGreyToVioletThenPastTheFadePositionToAmber) {
  struct Case {
    const char* name;
    std::uint16_t position;
    const gfx::Palette& target;
  };
  const Case cases[] = {{"at the fade position", 0x083C, gfx::VioletPalette()},
                        {"past it", 0x083D, gfx::AmberPalette()}};
  for (const Case& c : cases) {
    SceneMachine machine;
    // A starting value other than 44 shows that the run sets the grey itself.
    gfx::WorkPalette.fill(9);
    music::MusicPosition = c.position;
    machine.Drive([](std::uint64_t tick) {
      if (tick == 100) music::QuitFlag = music::kQuitValue;
    });
    scenes::RunLightTunnel(0x0A3F, 0x083C);
    // The zoom angle moves 15 per frame from 0, so it serves as a frame counter here; a hundred
    // ticks are far too few for it to wrap.
    const int frames = lt::ZoomAngle / 15;
    ASSERT_GT(frames, 20) << c.name;
    EXPECT_EQ(gfx::WorkPalette, FadedFromGrey(c.target, frames)) << c.name;
    const auto& dac = machine.machine().vga.dac();
    EXPECT_TRUE(std::equal(dac.begin(), dac.end(), gfx::WorkPalette.begin())) << c.name;
    // Esc leaves by the usual way out.
    EXPECT_TRUE(AllZero(gfx::PlaneC)) << c.name;
    EXPECT_TRUE(AllZero(gfx::VideoMemory())) << c.name;
  }
}

// On its real maps with a noisy texture, at scrolls across their ranges.
TEST(LightTunnel, RenderMatchesItsPerPixelLookup) {
  SceneMachine machine;
  scenes::SetUpLightTunnel();
  tunnels_test::FillNoise(gfx::PlaneB);
  for (auto [angle, depth] : {std::pair{0, 0}, {185, 185}, {6, 100}, {137, 8}}) {
    lt::AngleScroll = static_cast<std::uint16_t>(angle);
    lt::DepthScroll = static_cast<std::uint16_t>(depth);
    scenes::RenderLightTunnel();
    for (int i = 0; i < gfx::kPlaneSize; ++i) {
      const int d = scenes::DistanceMap()[i];
      // The texture row comes from DepthTable[d], not from d itself, while the shading uses the
      // plain distance.
      const int expected = d < 16 ? 0 : (tunnels_test::TunnelTexel(i, lt::DepthTable[d], lt::AngleScroll, lt::DepthScroll) + d) >> 1;
      ASSERT_EQ(gfx::PlaneC[i], expected) << "pixel " << i << " scrolls " << angle << ", " << depth;
    }
  }
}

}  // namespace
