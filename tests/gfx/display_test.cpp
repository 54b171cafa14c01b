// Display core: palettes, retrace waits, whole-plane moves, the sine table
// and the text blitter.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/texts.h"
#include "gfx/planes.h"
#include "gfx/sine.h"
#include "gfx/text.h"
#include "pc/timing.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

// Palettes are flat, three bytes to an entry in the order red, green, blue, so entry i starts at
// byte 3 * i.
std::array<std::uint8_t, 3> Entry(const gfx::Palette& p, int i) {
  return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

TEST(Palettes, FadeFromFlashReachesTheGreyRampAtTheExpectedSteps) {
  ShowHarness show;
  app::BuildGreyRamp();
  gfx::FlashWorkPalette();
  // Zero stands for "not reached yet", which works because steps count from 1; the test against it
  // in the loop keeps the first step that matches, not the last.
  int black_after = 0;
  int white_after = 0;
  for (int step = 1; step <= 63; ++step) {
    gfx::FadeStep(gfx::GreyRampPalette);
    if (black_after == 0 && Entry(gfx::WorkPalette, 0) == std::array<std::uint8_t, 3>{0, 0, 0}) black_after = step;
    if (white_after == 0 && Entry(gfx::WorkPalette, 255) == std::array<std::uint8_t, 3>{63, 63, 63}) white_after = step;
  }
  // The two counts add up to 63, the distance from black to white, as they do for a level of 40
  // that moves one unit a step: 40 steps down to 0 and 23 up to 63.
  EXPECT_EQ(black_after, 40);
  EXPECT_EQ(white_after, 23);
  const gfx::Palette before = gfx::WorkPalette;
  gfx::FadeStep(gfx::GreyRampPalette);  // already there: no change
  EXPECT_EQ(gfx::WorkPalette, before);
}

TEST(Palettes, GreyPaletteUploadEqualsTheGreyRampAndRepeats) {
  ShowHarness show;
  app::BuildGreyRamp();
  // The second upload starts from the state the first one left, so an upload that relied on a
  // fresh machine or altered the ramp would fail here.
  for (int round = 0; round < 2; ++round) {
    gfx::SetGreyPalette();
    const auto& dac = show.machine().vga.dac();
    EXPECT_TRUE(std::equal(dac.begin(), dac.end(), gfx::GreyRampPalette.begin()));
  }
  // Four neighbouring entries share one grey, the index divided by 4: 3 gives 0, 4 gives 1 and 252
  // gives 63, the top of the six-bit range.
  EXPECT_EQ(Entry(gfx::GreyRampPalette, 3), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(Entry(gfx::GreyRampPalette, 4), (std::array<std::uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(Entry(gfx::GreyRampPalette, 252), (std::array<std::uint8_t, 3>{63, 63, 63}));
}

TEST(Palettes, TheTwoAmberCopiesAreTheSameBytesInTwoPlaces) {
  EXPECT_EQ(gfx::AmberPalette(), gfx::AmberPaletteUpload());
  EXPECT_NE(&gfx::AmberPalette(), &gfx::AmberPaletteUpload());
}

TEST(Dac, IndexAdvancesAfterEveryThirdByteAndWraps) {
  ShowHarness show;
  // Nine bytes from entry 254 fill three entries: 1 to 3 go to 254, 4 to 6 to 255, and 7 to 9 wrap
  // round to entry 0.
  pc::Out8(pc::port::kDacWriteIndex, 254);
  const std::uint8_t levels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (std::uint8_t level : levels) pc::Out8(pc::port::kDacData, level);
  const auto& dac = show.machine().vga.dac();
  EXPECT_EQ(dac[3 * 254], 1);
  EXPECT_EQ(dac[3 * 255 + 2], 6);
  EXPECT_EQ(dac[0], 7);  // entry 255 is followed by entry 0
  EXPECT_EQ(dac[2], 9);
  pc::Out8(pc::port::kDacWriteIndex, 10);  // a new index restarts at red
  pc::Out8(pc::port::kDacData, 0xFF);
  // Byte 30 is the red of entry 10. It is read through the reference taken before this write, so
  // that reference must show the live DAC.
  EXPECT_EQ(dac[30], 0x3F);  // six bits kept
}

TEST(Retrace, WaitInsideARetraceReturnsAtTheNextOne) {
  ShowHarness show;
  gfx::SetVideoMode(0x13);
  auto& vga = show.machine().vga;
  gfx::WaitRetrace();
  const std::uint64_t first = show.machine().video_time();
  EXPECT_EQ(first, vga.RetraceStart(0));
  // The wait ends at the very start of the retrace, with the status bit already set; the next call
  // therefore begins inside a retrace and must not return at once.
  EXPECT_NE(pc::In8(pc::port::kInputStatus) & pc::kRetraceBit, 0);
  gfx::WaitRetrace();  // called inside retrace 0
  EXPECT_EQ(show.machine().video_time(), vga.RetraceStart(1));
  // 70.086 retraces a second, without drift over a long run.
  const double hz = 7000.0 * static_cast<double>(pc::kPitHz) / static_cast<double>(vga.RetraceStart(7000) - first);
  // The tolerance is tight enough to catch a frame that is one timer tick too long: one in about
  // 17,000 would move the rate by 0.004.
  EXPECT_NEAR(hz, 70.086, 0.001);
}

TEST(Planes, WholePlaneMoves) {
  ShowHarness show;
  for (int i = 0; i < gfx::kPlaneSize; ++i) gfx::PlaneB[i] = static_cast<std::uint8_t>(i % 256);
  gfx::PlaneB[0] = 0;
  // The two ends of the byte range are set by hand; pixel 2 keeps the value 2 from the loop.
  gfx::PlaneB[1] = 255;
  gfx::RemapToHighColours();
  // The results fit 192 + v / 4, which squeezes a byte into the top 64 colours: 0 gives 192, 255
  // gives 192 + 63 = 255, and 2 truncates to 192.
  EXPECT_EQ(gfx::PlaneD[0], 192);
  EXPECT_EQ(gfx::PlaneD[1], 255);
  EXPECT_EQ(gfx::PlaneD[2], 192);

  gfx::PlaneF.fill(0);
  std::fill_n(gfx::PlaneF.begin(), 320, 7);             // row 0
  std::fill_n(gfx::PlaneF.begin() + 99 * 320, 320, 9);  // row 99
  gfx::MirrorLowerHalf();
  // Row y is copied to row 199 - y, so row 0 lands on 199 and row 99 on 100, while the source rows
  // stay as they were.
  EXPECT_EQ(gfx::PlaneF[199 * 320 + 5], 7);
  EXPECT_EQ(gfx::PlaneF[100 * 320 + 5], 9);
  EXPECT_EQ(gfx::PlaneF[0], 7);

  // A copy is needed because stashing overwrites PlaneB with PlaneD, which still holds the
  // remapped picture from above. The texture itself waits in PlaneF until it is restored.
  const gfx::Plane texture = gfx::PlaneB;
  gfx::StashTexture();
  EXPECT_EQ(gfx::PlaneF, texture);
  EXPECT_EQ(gfx::PlaneB, gfx::PlaneD);
  gfx::RestoreTexture();
  EXPECT_EQ(gfx::PlaneB, texture);
}

TEST(Sine, ScaledLookups) {
  gfx::ResetSineTable();
  gfx::BuildSineTable();
  // The values fit 32768 times the sine, cut toward zero and held to 32767 at the peaks: index 1
  // is half a degree, 285.95, stored as 285, and index 60 is 30 degrees, 16384.
  const std::pair<int, int> entries[] = {{0, 0},      {180, 32767}, {181, 32766}, {360, 0},
                                         {361, -285}, {540, -32767}, {719, -285}, {60, 16384}};
  for (auto [index, value] : entries) EXPECT_EQ(gfx::SineTable[index], value) << index;

  struct Case {
    std::int16_t r;
    std::uint16_t angle;
    bool cosine;
    int expected;
  };
  // The product with the table entry is divided by 32768 and rounded down, not toward zero. So 150
  // * 32767 gives 149 but -150 gives -150, and -1 at index 1, a product of only -285, still gives
  // -1.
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
  // The angle's top bit is dropped before the reduction modulo 720: 33000 becomes 232, where a
  // plain modulo would give 600.
  for (auto [angle, index] : same) EXPECT_EQ(gfx::ScaledSin(20000, angle), gfx::ScaledSin(20000, index)) << angle;
  // The quarter turn of 180 is added in 16 bits first: 65500 + 180 wraps to 144.
  EXPECT_EQ(gfx::ScaledCos(20000, 65500), gfx::ScaledSin(20000, 144));
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sheet whose every byte tells where it came from.
    for (int i = 0; i < gfx::kPlaneSize; ++i) gfx::PlaneA[i] = static_cast<std::uint8_t>(1 + i % 251);
    // Pixels that still hold 200 count as not drawn.
    target_.fill(200);
  }
  std::uint8_t SheetAt(int x, int y) const { return gfx::PlaneA[y * 320 + x]; }
  ShowHarness show_;
  gfx::Plane target_{};
};

TEST_F(TextTest, EmptyTextAndSpacesDrawNothing) {
  // The backslash ends a text, so this one is empty.
  gfx::DrawText("\\", target_, 0);
  gfx::DrawText("   \\", target_, 0);
  EXPECT_TRUE(std::all_of(target_.begin(), target_.end(), [](std::uint8_t v) { return v == 200; }));
  // Each space moves the pen by 20, and the terminator adds nothing.
  EXPECT_EQ(gfx::TextWidth("   \\"), 60);
}

TEST_F(TextTest, BandsDropAndPenAdvancesByTheGlyphWidth) {
  const int start = 10 * 320 + 5;
  gfx::DrawText("ot\\", target_, start);
  // o: 24x24 from sheet (2, 50), dropped 8 rows.
  EXPECT_EQ(target_[start], 200);
  EXPECT_EQ(target_[start + 8 * 320], SheetAt(2, 50));
  // The last pixel of the o: 23 right and 8 + 23 = 31 rows down, from sheet column 2 + 23 and row
  // 50 + 23.
  EXPECT_EQ(target_[start + 31 * 320 + 23], SheetAt(25, 73));
  EXPECT_EQ(target_[start + 32 * 320], 200);
  // t: 17x31 from sheet (117, 43), at the pen's row, 24 to the right.
  EXPECT_EQ(target_[start + 24], SheetAt(117, 43));
  EXPECT_EQ(target_[start + 30 * 320 + 24 + 16], SheetAt(133, 73));
  EXPECT_EQ(target_[start + 24 + 17], 200);
}

TEST_F(TextTest, CapitalsWithoutAGlyphDrawTheG) {
  gfx::Plane g{};
  gfx::Plane h{};
  gfx::DrawText("G\\", g, 0);
  gfx::DrawText("H\\", h, 0);
  EXPECT_EQ(g, h);
  // Two untouched planes would be equal as well, so this shows that a glyph was really drawn.
  EXPECT_EQ(g[31 * 320 + 30], SheetAt(30, 114));
}

TEST_F(TextTest, GlyphBackgroundReplacesThePicture) {
  // With an all-zero sheet, a blitter that skipped zero pixels would leave the 200s in place.
  gfx::PlaneA.fill(0);
  gfx::DrawText("i\\", target_, 0);
  EXPECT_EQ(target_[0], 0);
  EXPECT_EQ(target_[31 * 320 + 7], 0);
  EXPECT_EQ(target_[8], 200);
}

TEST_F(TextTest, GlyphRowsOutsideThePlaneAreDropped) {
  gfx::DrawText("m\\", target_, 190 * 320);  // runs off the bottom
  // Row 199 shows glyph row 9, so the m starts on sheet row 14 - 9 = 5.
  EXPECT_EQ(target_[199 * 320 + 32], SheetAt(273, 14));
  EXPECT_EQ(target_[189 * 320], 200);
  gfx::DrawText("m\\", target_, -2 * 320);  // starts above the top
  // The start offset may be negative: two glyph rows are lost and row 0 shows sheet row 5 + 2 = 7.
  EXPECT_EQ(target_[0], SheetAt(241, 7));
}

TEST(TextWidths, ShowTextsFromTheTables) {
  const std::pair<std::string_view, int> widths[] = {
      {assets::kTitleFirst, 86},      {assets::kTitlePresentedAt, 252}, {assets::kPresents, 164},
      {assets::kCreditDesign, 184},   {assets::kCreditModelling, 238},
  };
  for (auto [text, width] : widths) EXPECT_EQ(gfx::TextWidth(text), width) << text;
}

}  // namespace
