// The proportional text: glyphs from the sheet, their bands and widths,
// and the pen as a plain offset.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/texts.h"
#include "gfx/planes.h"
#include "gfx/text.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sheet whose every byte tells where it came from.
    for (int i = 0; i < gfx::kPlaneSize; ++i) gfx::PlaneA[i] = static_cast<std::uint8_t>(1 + i % 251);
    target_.fill(200);
  }
  std::uint8_t SheetAt(int x, int y) const { return gfx::PlaneA[y * 320 + x]; }
  ShowHarness show_;
  gfx::Plane target_{};
};

TEST_F(TextTest, EmptyTextAndSpacesDrawNothing) {
  gfx::DrawText("\\", target_, 0);
  gfx::DrawText("   \\", target_, 0);
  EXPECT_TRUE(std::all_of(target_.begin(), target_.end(), [](std::uint8_t v) { return v == 200; }));
  EXPECT_EQ(gfx::TextWidth("   \\"), 60);
}

TEST_F(TextTest, BandsDropAndPenAdvancesByTheGlyphWidth) {
  const int start = 10 * 320 + 5;
  gfx::DrawText("ot\\", target_, start);
  // o: 24x24 from sheet (2, 50), dropped 8 rows.
  EXPECT_EQ(target_[start], 200);
  EXPECT_EQ(target_[start + 8 * 320], SheetAt(2, 50));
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
  EXPECT_EQ(g[31 * 320 + 30], SheetAt(30, 114));
}

TEST_F(TextTest, GlyphBackgroundReplacesThePicture) {
  gfx::PlaneA.fill(0);
  gfx::DrawText("i\\", target_, 0);
  EXPECT_EQ(target_[0], 0);
  EXPECT_EQ(target_[31 * 320 + 7], 0);
  EXPECT_EQ(target_[8], 200);
}

TEST_F(TextTest, GlyphRowsOutsideThePlaneAreDropped) {
  gfx::DrawText("m\\", target_, 190 * 320);  // runs off the bottom
  EXPECT_EQ(target_[199 * 320 + 32], SheetAt(273, 14));
  EXPECT_EQ(target_[189 * 320], 200);
  gfx::DrawText("m\\", target_, -2 * 320);  // starts above the top
  EXPECT_EQ(target_[0], SheetAt(241, 7));
}

TEST(TextWidths, ShowTextsFromTheTables) {
  const std::pair<std::string_view, int> widths[] = {
      {assets::kTitleFirst, 86},      {assets::kTitlePresentedAt, 252}, {assets::kPresents, 164},
      {assets::kCreditDesign, 184},   {assets::kCreditModelling, 238},
  };
  for (auto [text, width] : widths) EXPECT_EQ(gfx::TextWidth(text), width) << text;
}

TEST(TextPen, AGlyphPastColumn319GoesOnAtTheStartOfTheNextRow) {
  ShowHarness harness;
  gfx::Plane plane{};
  gfx::DrawText("m\\", plane, 10 * 320 + 300);  // 33 wide: 20 columns here, 13 on the next row
  gfx::Plane expected{};
  for (int r = 0; r < 32; ++r) {
    for (int k = 0; k < 33; ++k) expected[(10 + r) * 320 + 300 + k] = gfx::PlaneA[(5 + r) * 320 + 241 + k];
  }
  EXPECT_EQ(plane, expected);
  EXPECT_EQ(plane[11 * 320 + 12], gfx::PlaneA[5 * 320 + 241 + 32]);
}

TEST(TextPen, TheGlyphTablesLieBackToBackAndBytesBeyondBothDrawNothing) {
  ShowHarness harness;
  const std::pair<const char*, const char*> same[] = {
      {"{|\\", "AB\\"},          // past z: the capitals
      {"79\\", "qs\\"},          // below A: the lower-case letters from q on
      {"a!\x10\xC8" "b\\", "ab\\"},  // beyond both tables: nothing, and no room
  };
  for (const auto& [text, drawn] : same) {
    gfx::Plane with{}, as{};
    gfx::DrawText(text, with, 20 * 320 + 10);
    gfx::DrawText(drawn, as, 20 * 320 + 10);
    EXPECT_EQ(with, as) << drawn;
    EXPECT_EQ(gfx::TextWidth(text), gfx::TextWidth(drawn)) << drawn;
  }
}

}  // namespace
