// The fast kernels against their definitions, one pixel or one card frame
// at a time: the blurs reading neighbours their own pass has rewritten, the
// tunnel renders' per-pixel lookup, the morph's byte step, and the card's
// mix whatever the size of the pieces it is rendered in.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/filters.h"
#include "gfx/planes.h"
#include "gfx/sine.h"
#include "support/card_ports.h"
#include "pc/gf1.h"
#include "scenes/credits_morph.h"
#include "scenes/light_tunnel.h"
#include "scenes/opening_tunnel.h"
#include "scenes/tunnel_maps.h"
#include "support/show_harness.h"

namespace {

using gfx::Plane;

// Only the two ends of the plane read as 0. Rows are not fenced off: the right neighbour of offset
// 319 is offset 320, the first pixel of the next row.
int At(const Plane& plane, int offset) { return offset >= 0 && offset < gfx::kPlaneSize ? plane[offset] : 0; }

// Works in place, so the left and upper neighbours are already blurred while the right and lower
// ones are not. On a white plane pixel 0 becomes (255 + 0 + 255 + 0) >> 2 = 127, and pixel 1 then
// reads that 127: (255 + 127 + 255 + 0) >> 2 = 159. Reading from a copy would give other values.
void Blur4OnePixelAtATime(Plane& plane) {
  for (int i = 0; i < gfx::kPlaneSize; ++i) {
    plane[i] = static_cast<std::uint8_t>((At(plane, i + 1) + At(plane, i - 1) + At(plane, i + 320) + At(plane, i - 320)) >> 2);
  }
}

// Takes all eight neighbours but not the pixel itself, again in place. Only columns 70 to 249 are
// written; columns 69 and 250 are read as neighbours and stay as they were. The largest sum, 8 *
// 255 = 2040, shifts down to 255, so the cast loses nothing.
void Blur8OnePixelAtATime(Plane& plane) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 70; x < 250; ++x) {
      const int i = y * 320 + x;
      const int sum = At(plane, i - 1) + At(plane, i + 1) + At(plane, i + 320) + At(plane, i + 321) +
                      At(plane, i - 321) + At(plane, i - 320) + At(plane, i - 319) + At(plane, i + 319);
      plane[i] = static_cast<std::uint8_t>(sum >> 3);
    }
  }
}

// Noise, full white and a checkerboard: every sum from 0 to the largest.
std::vector<Plane> TestPlanes() {
  std::vector<Plane> planes(3);
  // The seed is fixed and the standard defines this generator's sequence, so a failure comes back
  // with the same noise.
  std::mt19937 random(7);
  for (int i = 0; i < gfx::kPlaneSize; ++i) {
    planes[0][i] = static_cast<std::uint8_t>(random());
    planes[1][i] = 255;
    planes[2][i] = static_cast<std::uint8_t>((i / 320 + i % 320) % 2 * 255);
  }
  return planes;
}

TEST(Kernels, BlursMatchTheirOnePixelAtATimeDefinition) {
  for (const Plane& start : TestPlanes()) {
    Plane fast = start, reference = start;
    gfx::Blur4(fast);
    Blur4OnePixelAtATime(reference);
    ASSERT_EQ(fast, reference) << "Blur4";
    // Both planes go back to the start, so Blur8 is judged on the original picture and not on
    // Blur4's output.
    fast = start;
    reference = start;
    gfx::Blur8(fast);
    Blur8OnePixelAtATime(reference);
    ASSERT_EQ(fast, reference) << "Blur8";
  }
}

TEST(Kernels, StepTowardPlaneMovesEveryPairByAtMostFour) {
  testing_support::ShowHarness harness;
  for (int c = 0; c < 256; ++c) {
    Plane screen, target;
    for (int t = 0; t < 256; ++t) {
      screen[t] = static_cast<std::uint8_t>(c);
      target[t] = static_cast<std::uint8_t>(t);
    }
    scenes::StepTowardPlane(screen, target, 0, 256);
    // The step stops at the target instead of passing it. From 10, a target of 13 gives 13, a
    // target of 200 gives 14 and a target of 0 gives 6.
    for (int t = 0; t < 256; ++t) ASSERT_EQ(screen[t], c + std::clamp(t - c, -4, 4)) << c << " toward " << t;
  }
}

// The tunnels on their real maps with a noisy texture, at scrolls across
// their ranges, against the lookup of one pixel at a time.
class TunnelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::SetVideoMode(0x13);
    gfx::BuildSineTable();
  }
  // Called after a scene's set-up, so the noise is what PlaneB holds when the tunnel is rendered.
  // Noise makes a wrong row or column likely to show as a wrong value.
  void FillTexture() {
    std::mt19937 random(11);
    for (auto& texel : gfx::PlaneB) texel = static_cast<std::uint8_t>(random());
  }
  // The texel's row comes from the row value and the depth scroll, by way of the row offset table.
  // Its column comes from the angle map, the pixel's quadrant and the angle scroll. Offset i
  // splits into x = i % 320 and y = i / 320.
  int Texel(int i, std::uint16_t row_value, std::uint16_t angle_scroll, std::uint16_t depth_scroll) const {
    const auto rows = scenes::BuildRowOffsetTable();
    return gfx::PlaneB[rows[scenes::TunnelRow(row_value, depth_scroll)] +
                       scenes::TunnelColumn(scenes::AngleMap()[i], scenes::QuadrantOffset(i % 320, i / 320), angle_scroll)];
  }
  testing_support::ShowHarness harness_;
};

TEST_F(TunnelRender, LightTunnelMatchesItsPerPixelLookup) {
  scenes::SetUpLightTunnel();
  FillTexture();
  namespace lt = scenes::light_tunnel;
  for (auto [angle, depth] : {std::pair{0, 0}, {185, 185}, {6, 100}, {137, 8}}) {
    lt::AngleScroll = static_cast<std::uint16_t>(angle);
    lt::DepthScroll = static_cast<std::uint16_t>(depth);
    scenes::RenderLightTunnel();
    for (int i = 0; i < gfx::kPlaneSize; ++i) {
      const int d = scenes::DistanceMap()[i];
      // Nearer than 16 the pixel is black. Beyond that it is the mean of texel and distance,
      // rounded down: texel 101 at distance 40 gives 141 >> 1 = 70.
      const int expected = d < 16 ? 0 : (Texel(i, lt::DepthTable[d], lt::AngleScroll, lt::DepthScroll) + d) >> 1;
      ASSERT_EQ(gfx::PlaneC[i], expected) << "pixel " << i << " scrolls " << angle << ", " << depth;
    }
  }
}

TEST_F(TunnelRender, OpeningTunnelMatchesItsPerPixelLookupAndLeavesTheRest) {
  scenes::SetUpOpeningTunnel();
  FillTexture();
  std::mt19937 random(13);
  for (const std::uint16_t angle : {std::uint16_t{5}, std::uint16_t{100}, std::uint16_t{184}}) {
    scenes::opening_tunnel::AngleScroll = angle;
    Plane before;
    // New noise for each scroll, so pixels the render must leave alone are told apart from what an
    // earlier pass left in PlaneC.
    for (auto& v : before) v = static_cast<std::uint8_t>(random());
    gfx::PlaneC = before;
    scenes::RenderOpeningTunnel();
    for (int i = 0; i < gfx::kPlaneSize; ++i) {
      const int x = i % 320, d = scenes::DistanceMap()[i];
      const bool drawn = x >= 70 && x < 250 && d >= 48;
      // The depth scroll is a constant 140 here and the distance serves directly as the row value.
      // Outside columns 70 to 249, or nearer than 48, the old pixel must survive.
      const int expected = drawn ? Texel(i, static_cast<std::uint16_t>(d), angle, 140) : before[i];
      ASSERT_EQ(gfx::PlaneC[i], expected) << "pixel " << i << " scroll " << angle;
    }
  }
}

// Ten voices on looped and one-shot ramps, some ending within the render.
pc::Gf1 BusyCard() {
  using namespace card_ports;
  pc::Gf1 card;
  card_ports::Run(card);
  for (std::uint32_t a = 0; a < 4096; ++a) Poke(card, a, static_cast<std::uint8_t>(a * 7 + a / 13));
  // Voice v starts at 300 * v and runs for 40 + 97 * v bytes. The last one, from 2700 to 3613,
  // still lies inside the 4096 bytes filled above.
  for (int v = 0; v < 10; ++v) {
    const auto start = static_cast<std::uint32_t>(300 * v);
    Select(card, v);
    WriteAddress(card, kStartHigh, start);
    WriteAddress(card, kEndHigh, start + 40 + 97 * static_cast<std::uint32_t>(v));
    WriteAddress(card, kCurrentHigh, start);
    Write16(card, kFrequency, static_cast<std::uint16_t>(0x0150 + 0x0133 * v));
    Write16(card, kVolume, static_cast<std::uint16_t>(0xD000 + 0x0280 * v));
    Write8(card, kPan, static_cast<std::uint8_t>(v % 2 ? 12 : 4));
    // Voices 0, 3, 6 and 9 get a different control value from the rest, which gives the mix both
    // kinds of voice. Control comes last, when the voice's addresses, frequency and volume are in
    // place.
    Write8(card, kControl, v % 3 == 0 ? 0x00 : 0x08);
  }
  return card;
}

TEST(Kernels, CardRendersTheSameInPiecesOfAnySize) {
  constexpr std::size_t kFrames = 5000;
  pc::Gf1 whole = BusyCard();
  std::vector<std::int16_t> expected(2 * kFrames);
  whole.Render(expected);
  for (std::size_t piece : {1u, 7u, 255u, 256u, 257u, 1024u}) {
    // Rendering moves the voices on, so each piece size needs a card in its starting state.
    pc::Gf1 card = BusyCard();
    std::vector<std::int16_t> out(2 * kFrames);
    for (std::size_t at = 0; at < kFrames; at += piece) {
      // The last piece is cut to what remains: with 257 frames a piece, 19 pieces make 4883 and
      // the last has 117. The span counts samples, two to a frame, hence the factors of 2 below.
      const std::size_t n = std::min(piece, kFrames - at);
      card.Render(std::span(out).subspan(2 * at, 2 * n));
    }
    ASSERT_EQ(out, expected) << "pieces of " << piece;
  }
}

TEST(Kernels, TheLastByteOfCardMemoryInterpolatesTowardTheFirst) {
  using namespace card_ports;
  // The same two bytes at the top and bottom of memory and in the middle,
  // played from half way between them, sound the same.
  auto play_from = [](std::uint32_t address, std::uint32_t next_address) {
    pc::Gf1 card;
    card_ports::Run(card);
    Poke(card, next_address, 0x90);
    Poke(card, address, 0x30);
    Select(card, 0);
    WriteAddress(card, kStartHigh, address);
    WriteAddress(card, kEndHigh, address + 1);
    WriteAddress(card, kCurrentHigh, address);
    // The low nine bits are the fraction of the position, so 0x100 is 256/512, or half a byte. The
    // shift keeps the address's low seven bits above them, so this write replaces the low half
    // without moving the voice to another byte.
    Write16(card, kCurrentHigh + 1, static_cast<std::uint16_t>(address << 9 | 0x100));
    // With no step the voice stays half way between the two bytes.
    Write16(card, kFrequency, 0);
    Write16(card, kVolume, 0xF000);
    Write8(card, kControl, 0x08);
    std::vector<std::int16_t> out(2);
    card.Render(out);
    return out;
  };
  EXPECT_EQ(play_from(pc::Gf1::kMemoryBytes - 1, 0), play_from(0x40000, 0x40001));
  // Guards the check above, which would also hold if the card ignored the second byte. Here 0x90
  // goes to 0x50000, away from the voice, and the sound must change.
  EXPECT_NE(play_from(0x40000, 0x40001), play_from(0x40000, 0x50000)) << "the next byte counts";
}

TEST(Kernels, AVoiceSteppingPastTheTopOfCardMemoryGoesOnFromAddressZero) {
  using namespace card_ports;
  pc::Gf1 card;
  card_ports::Run(card);
  // Two bytes below the end, so that one step of two lands exactly on address 0 and the next ones
  // on 2 and 4.
  const std::uint32_t top = pc::Gf1::kMemoryBytes - 2;
  for (const auto& [address, value] : {std::pair{top, 0x20}, {0u, 0x40}, {2u, 0x60}, {4u, 0x7F}}) {
    Poke(card, address, static_cast<std::uint8_t>(value));
  }
  Select(card, 0);
  WriteAddress(card, kStartHigh, 0);
  WriteAddress(card, kEndHigh, pc::Gf1::kMemoryBytes - 1);  // the end lies past the step's landing
  WriteAddress(card, kCurrentHigh, top);
  Write16(card, kFrequency, 0x0800);  // two bytes a frame
  Write16(card, kVolume, 0xF000);
  Write8(card, kControl, 0x08);
  std::vector<std::int16_t> out(8);
  card.Render(out);
  // Louder byte by byte: the top byte, then bytes 0, 2 and 4.
  EXPECT_GT(out[0], 0);
  // Frames are stereo, so the even indexes follow a single channel from frame to frame.
  EXPECT_LT(out[0], out[2]);
  EXPECT_LT(out[2], out[4]);
  EXPECT_LT(out[4], out[6]);
}

}  // namespace
