/*
 * Checks the opening tunnel's render, the test for its end position and whole runs of the scene. A
 * render draws a ring of texture from PlaneB into PlaneC, inside columns 70 to 249, and leaves the
 * other pixels alone. Whole runs are driven by a tick callback that publishes music positions or
 * records the angle scroll, with Esc as a backstop. How a run ended shows in PlaneC, which is
 * cleared after the end position but not after Esc.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scene_support.h"
#include "scenes/opening_tunnel.h"
#include "scenes/tunnel_maps.h"

namespace {

using scenes::opening_tunnel::AngleScroll;
using tunnels_test::AllZero;
using tunnels_test::SceneMachine;

// Late enough for well over a hundred frames and for the position changes at tick 200, so an Esc
// exit can't be confused with an exit by position.
constexpr std::uint64_t kEscTick = 400;

TEST(OpeningTunnel, RenderFillsTheWindowRingAndLeavesTheInnerDisc) {
  SceneMachine machine;
  tunnels_test::FillPattern(gfx::PlaneB);
  scenes::SetUpOpeningTunnel();
  gfx::PlaneC.fill(7);
  scenes::RenderOpeningTunnel();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int i = y * 320 + x;
      const int d = scenes::DistanceMap()[i];
      if (x < 70 || x >= 250 || d < 48) {
        ASSERT_EQ(gfx::PlaneC[i], 7) << x << "," << y;
        continue;
      }
      // With the depth scroll at 140 distance d reads texture row d - 40.
      const int column = scenes::TunnelColumn(scenes::AngleMap()[i], scenes::QuadrantOffset(x, y), 100);
      ASSERT_EQ(gfx::PlaneC[i], gfx::PlaneB[(d - 40) * 320 + column]) << x << "," << y;
    }
  }
}

TEST(OpeningTunnel, EndsOnTheEndRowOrAnyLaterPositionButNotBeforeTheSong) {
  struct Case {
    std::uint16_t position;
    bool ends;
  };
  // 0xFE3F stands for the time before the song. It ends in the same 0x3F as the end row and is
  // numerically larger, so neither a plain "at least" nor a look at the low byte would reject it.
  // Positions past 0x003F count as the end too, because a slow frame may skip that row.
  const Case cases[] = {{0x0000, false}, {0x003E, false}, {0x003F, true}, {0x0040, true},
                        {0x0200, true},  {0x3200, true},  {0xFE3F, false}};
  for (const Case& c : cases) EXPECT_EQ(scenes::opening_tunnel::ReachedEnd(c.position), c.ends) << c.position;
}

// Runs the scene with position(tick) published every tick and Esc at
// kEscTick; returns the tick at which the scene came back.
std::uint64_t RunScene(SceneMachine& machine, std::uint16_t (*position)(std::uint64_t)) {
  std::uint64_t last_tick = 0;
  machine.Drive([&](std::uint64_t tick) {
    last_tick = tick;
    music::MusicPosition = position(tick);
    if (tick == kEscTick) music::QuitFlag = music::kQuitValue;
  });
  scenes::RunOpeningTunnel();
  return last_tick;
}

TEST(OpeningTunnel, LeavesOnTheEndRowAndClearsItsPlane) {
  struct Case {
    const char* name;
    std::uint16_t (*position)(std::uint64_t);
    bool by_position;
  };
  // The first case offers the end row on ticks 200 to 205, the second jumps straight over it. The
  // last two don't reach an end position, so the scene comes back through Esc.
  const Case cases[] = {
      {"row 63 shown for six ticks",
       [](std::uint64_t t) -> std::uint16_t { return t < 7 ? 0xFE3F : t < 200 ? 0x0000 : t < 206 ? 0x003F : 0x0200; },
       true},
      {"a late frame never sees row 63",
       [](std::uint64_t t) -> std::uint16_t { return t < 7 ? 0xFE3F : t < 200 ? 0x003E : 0x0200; }, true},
      {"the song never starts", [](std::uint64_t) -> std::uint16_t { return 0xFE3F; }, false},
      {"the song stays in its first rows", [](std::uint64_t) -> std::uint16_t { return 0x0030; }, false},
  };
  for (const Case& c : cases) {
    SceneMachine machine;
    tunnels_test::FillPattern(gfx::PlaneB);
    const std::uint64_t back = RunScene(machine, c.position);
    if (c.by_position) {
      // The scene may finish the frame in hand before it sees the position, hence a span of ticks
      // rather than an exact one.
      EXPECT_GE(back, 200u) << c.name;
      EXPECT_LE(back, 206u) << c.name;
      // The quit flag must still be clear, which proves that the position ended the scene.
      EXPECT_EQ(music::QuitFlag.load(), 0) << c.name;
      EXPECT_TRUE(AllZero(gfx::PlaneC)) << c.name;
    } else {
      EXPECT_EQ(back, kEscTick) << c.name;
      EXPECT_FALSE(AllZero(gfx::PlaneC)) << c.name << ": Esc leaves the plane as it was";
    }
  }
}

TEST(OpeningTunnel, DrawsOnlyTheWindowAndTurnsOneColumnPerFrame) {
  SceneMachine machine;
  tunnels_test::FillPattern(gfx::PlaneB);
  std::vector<int> scrolls;
  machine.Drive([&](std::uint64_t tick) {
    // Ticks outnumber frames, so repeats are dropped and one entry remains per frame.
    if (scrolls.empty() || scrolls.back() != AngleScroll) scrolls.push_back(AngleScroll);
    if (tick == kEscTick) music::QuitFlag = music::kQuitValue;
  });
  scenes::RunOpeningTunnel();

  // 100 on the first frame, down to 5, then on from 184.
  ASSERT_GT(scrolls.size(), 100u);
  for (std::size_t k = 0; k < scrolls.size(); ++k) {
    // The scroll falls by one per frame: entry 95 is 5, and the next would be 4, which becomes 4 +
    // 180 = 184.
    const int expected = k <= 95 ? 100 - static_cast<int>(k) : 184 - static_cast<int>(k - 96);
    ASSERT_EQ(scrolls[k], expected) << k;
  }
  // The blur reads the columns beside the window but nothing writes them.
  const gfx::Plane& video = gfx::VideoMemory();
  for (int y = 0; y < 200; ++y) {
    ASSERT_EQ(gfx::PlaneC[y * 320 + 69], 0) << y;
    ASSERT_EQ(gfx::PlaneC[y * 320 + 250], 0) << y;
    for (int x = 0; x < 320; ++x) {
      // On the screen the picture also loses the top and bottom five rows, which PlaneC does not.
      const bool shown = x >= 70 && x < 250 && y >= 5 && y < 195;
      if (!shown) {
        ASSERT_EQ(video[y * 320 + x], 0) << x << "," << y;
      }
    }
  }
  EXPECT_NE(video[100 * 320 + 100], 0);
  // The depth scroll stays at its starting value for the whole run; the tunnel turns but doesn't
  // travel.
  EXPECT_EQ(scenes::opening_tunnel::DepthScroll, 140);
}

// On its real maps with a noisy texture, at scrolls across their range.
TEST(OpeningTunnel, RenderMatchesItsPerPixelLookupAndLeavesTheRest) {
  SceneMachine machine;
  scenes::SetUpOpeningTunnel();
  tunnels_test::FillNoise(gfx::PlaneB);
  std::mt19937 random(13);
  // The lowest scroll, the starting one and the value just after a wrap.
  for (const std::uint16_t angle : {std::uint16_t{5}, std::uint16_t{100}, std::uint16_t{184}}) {
    scenes::opening_tunnel::AngleScroll = angle;
    gfx::Plane before;
    // Random bytes underneath make a stray write outside the ring show up, whatever its position.
    for (auto& v : before) v = static_cast<std::uint8_t>(random());
    gfx::PlaneC = before;
    scenes::RenderOpeningTunnel();
    for (int i = 0; i < gfx::kPlaneSize; ++i) {
      const int x = i % 320, d = scenes::DistanceMap()[i];
      const bool drawn = x >= 70 && x < 250 && d >= 48;
      // Here the distance itself is the row value and the texel is stored unshaded.
      const int expected = drawn ? tunnels_test::TunnelTexel(i, static_cast<std::uint16_t>(d), angle, 140) : before[i];
      ASSERT_EQ(gfx::PlaneC[i], expected) << "pixel " << i << " scroll " << angle;
    }
  }
}

}  // namespace
