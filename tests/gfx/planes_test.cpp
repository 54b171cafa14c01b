// Planes, video output and palettes: fades, the grey ramp, the DAC's
// index, retrace waits and the whole-plane moves.
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/planes.h"
#include "pc/timing.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

// Checks the gfx palette and plane routines, and the DAC and retrace behaviour they stand on, by
// running them on a ShowHarness machine and reading the result back. Work passes through shared
// globals such as WorkPalette, GreyRampPalette and the planes, so each test creates its harness
// first and then fills in the state it needs. Palettes are flat arrays of red, green and blue
// levels, three bytes to an entry.
std::array<std::uint8_t, 3> Entry(const gfx::Palette& p, int i) {
  return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

TEST(Palettes, FadeFromFlashReachesTheGreyRampAtTheExpectedSteps) {
  ShowHarness show;
  app::BuildGreyRamp();
  gfx::FlashWorkPalette();
  int black_after = 0;
  int white_after = 0;
  for (int step = 1; step <= 63; ++step) {
    gfx::FadeStep(gfx::GreyRampPalette);
    // The zero guards keep the first step that matched; later steps would match again and
    // overwrite it.
    if (black_after == 0 && Entry(gfx::WorkPalette, 0) == std::array<std::uint8_t, 3>{0, 0, 0}) black_after = step;
    if (white_after == 0 && Entry(gfx::WorkPalette, 255) == std::array<std::uint8_t, 3>{63, 63, 63}) white_after = step;
  }
  // The two counts add up to 63, as they do when a level of 40 moves by one a step: 40 steps down
  // to 0, 23 up to 63.
  EXPECT_EQ(black_after, 40);
  EXPECT_EQ(white_after, 23);
  const gfx::Palette before = gfx::WorkPalette;
  gfx::FadeStep(gfx::GreyRampPalette);  // already there: no change
  EXPECT_EQ(gfx::WorkPalette, before);
}

TEST(Palettes, GreyPaletteUploadEqualsTheGreyRampAndRepeats) {
  ShowHarness show;
  app::BuildGreyRamp();
  for (int round = 0; round < 2; ++round) {
    gfx::SetGreyPalette();
    const auto& dac = show.machine().vga.dac();
    EXPECT_TRUE(std::equal(dac.begin(), dac.end(), gfx::GreyRampPalette.begin()));
  }
  // The ramp climbs one level every four entries: 3 / 4 = 0, 4 / 4 = 1, 252 / 4 = 63.
  EXPECT_EQ(Entry(gfx::GreyRampPalette, 3), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(Entry(gfx::GreyRampPalette, 4), (std::array<std::uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(Entry(gfx::GreyRampPalette, 252), (std::array<std::uint8_t, 3>{63, 63, 63}));
}

TEST(Dac, IndexAdvancesAfterEveryThirdByteAndWraps) {
  ShowHarness show;
  pc::Out8(pc::port::kDacWriteIndex, 254);
  const std::uint8_t levels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Nine bytes fill three entries, 254, 255 and 0, so the last three levels land at the start of
  // the DAC.
  for (std::uint8_t level : levels) pc::Out8(pc::port::kDacData, level);
  const auto& dac = show.machine().vga.dac();
  EXPECT_EQ(dac[3 * 254], 1);
  EXPECT_EQ(dac[3 * 255 + 2], 6);
  EXPECT_EQ(dac[0], 7);  // entry 255 is followed by entry 0
  EXPECT_EQ(dac[2], 9);
  pc::Out8(pc::port::kDacWriteIndex, 10);  // a new index restarts at red
  pc::Out8(pc::port::kDacData, 0xFF);
  EXPECT_EQ(dac[30], 0x3F);  // six bits kept
}

TEST(Retrace, WaitInsideARetraceReturnsAtTheNextOne) {
  ShowHarness show;
  gfx::SetVideoMode(0x13);
  auto& vga = show.machine().vga;
  gfx::WaitRetrace();
  const std::uint64_t first = show.machine().video_time();
  EXPECT_EQ(first, vga.RetraceStart(0));
  EXPECT_NE(pc::In8(pc::port::kInputStatus) & pc::kRetraceBit, 0);
  // The wait must let the running retrace pass first; returning at once would leave the time at
  // RetraceStart(0).
  gfx::WaitRetrace();  // called inside retrace 0
  EXPECT_EQ(show.machine().video_time(), vga.RetraceStart(1));
  // 70.086 retraces a second, without drift over a long run.
  const double hz = 7000.0 * static_cast<double>(pc::kPitHz) / static_cast<double>(vga.RetraceStart(7000) - first);
  EXPECT_NEAR(hz, 70.086, 0.001);
}

TEST(Planes, WholePlaneMoves) {
  ShowHarness show;
  for (int i = 0; i < gfx::kPlaneSize; ++i) gfx::PlaneB[i] = static_cast<std::uint8_t>(i % 256);
  gfx::PlaneB[0] = 0;
  gfx::PlaneB[1] = 255;
  gfx::RemapToHighColours();
  // Colours are squeezed into the top 64: 0 and 2 both give 192, 255 gives 255, as 192 + value / 4
  // does.
  EXPECT_EQ(gfx::PlaneD[0], 192);
  EXPECT_EQ(gfx::PlaneD[1], 255);
  EXPECT_EQ(gfx::PlaneD[2], 192);

  gfx::PlaneF.fill(0);
  std::fill_n(gfx::PlaneF.begin(), 320, 7);             // row 0
  std::fill_n(gfx::PlaneF.begin() + 99 * 320, 320, 9);  // row 99
  // Row y is copied to row 199 - y, so 0 goes to 199 and 99 to 100.
  gfx::MirrorLowerHalf();
  EXPECT_EQ(gfx::PlaneF[199 * 320 + 5], 7);
  EXPECT_EQ(gfx::PlaneF[100 * 320 + 5], 9);
  EXPECT_EQ(gfx::PlaneF[0], 7);

  const gfx::Plane texture = gfx::PlaneB;
  gfx::StashTexture();
  EXPECT_EQ(gfx::PlaneF, texture);
  EXPECT_EQ(gfx::PlaneB, gfx::PlaneD);
  gfx::RestoreTexture();
  EXPECT_EQ(gfx::PlaneB, texture);
}

}  // namespace
