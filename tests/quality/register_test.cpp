// Entries of docs/preserved.md that no other suite pins: the text pen runs
// on past the row's end, the two glyph tables are one (a byte past "z"
// takes a capital, one below "A" a lower-case letter) and bytes beyond both
// draw nothing.
#include <gtest/gtest.h>

#include "gfx/planes.h"
#include "gfx/text.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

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
