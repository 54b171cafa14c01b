// Where the show's texts land: widths from the glyph tables, and every text
// inside the screen at the place it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "assets/tables.h"
#include "assets/texts.h"

namespace {

using namespace assets;

// Measures the show's texts from the glyph tables alone, without drawing, and checks that they fit
// where they are placed. Glyph picks a letter's entry, TextWidth adds up the columns and TextDepth
// finds the lowest row reached; the placement tests add these to the pen position. Glyph is meant
// for letters, so both measuring functions deal with spaces before they call it.
const GlyphEntry& Glyph(char c) {
  return c > 0x60 ? LowerGlyphTable[c - 'a'] : UpperGlyphTable[c - 'A'];
}

int TextWidth(std::string_view text) {
  int width = 0;
  // A backslash ends a text. Without one, find gives npos and substr keeps the whole string.
  for (const char c : text.substr(0, text.find('\\'))) {
    width += c == ' ' ? 20 : Glyph(c).right - Glyph(c).left;
  }
  return width;
}

// Rows below the pen that the text's glyph rectangles reach.
int TextDepth(std::string_view text) {
  int depth = 0;
  for (const char c : text.substr(0, text.find('\\'))) {
    if (c != ' ') {
      const GlyphBand& band = GlyphBandTable[Glyph(c).band];
      // A band's end row is exclusive, so end - top is its height, and drop moves it down from the
      // pen. A text of spaces keeps depth 0.
      depth = std::max(depth, band.drop + band.end - band.top);
    }
  }
  return depth;
}

TEST(TextLayout, WidthsFollowFromTheGlyphTables) {
  EXPECT_EQ(TextWidth(kTitleFirst), 86);
  EXPECT_EQ(TextWidth(kTitlePresentedAt), 252);
  EXPECT_EQ(TextWidth(kPresents), 164);
  EXPECT_EQ(TextWidth(kCreditDesign), 184);
  EXPECT_EQ(TextWidth(kCreditModelling), 238);
  EXPECT_EQ(TextWidth("\\"), 0);
}

struct Placed {
  std::string_view text;
  int x, y;
};

TEST(TextLayout, EveryTextStaysOnTheScreen) {
  const Placed placed[] = {
      {kTitleFirst, 130, 80},      {kTitlePresentedAt, 34, 80}, {kTitleParty, 40, 80},
      {kPresents, 80, 80},         {kCreditCode, 20, 80},       {kCreditMusic, 32, 80},
      {kCreditDesign, 64, 60},     {kCreditDesigner, 82, 100},  {kCreditModelling, 44, 60},
      {kCreditModellers, 20, 100}, {kGreetGreetings, 74, 60},   {kGreetTo, 140, 100},
      {kGreetGebundira, 70, 20},   {kGreetMebuko, 90, 60},      {kGreetDorkuz, 100, 100},
      {kGreetSinovet, 95, 140},    {kGreetGundaf, 90, 20},      {kGreetKdt, 128, 60},
      {kGreetOzmu, 120, 100},      {kGreetNubemsa, 80, 140},    {kGreetTefi, 134, 80},
  };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.text);
    // The sum is the column after the last one drawn, so 320 itself still fits: 34 + 252 = 286 for
    // kTitlePresentedAt.
    EXPECT_LE(p.x + TextWidth(p.text), 320);
    EXPECT_LE(p.y + TextDepth(p.text), 200);
  }
}

TEST(TextLayout, CreditTextsStayInTheRowsThatMorph) {
  // Only rows 60..139 of the screen take part in the credits morph.
  const Placed credits[] = {
      {kCreditCode, 20, 80},       {kCreditMusic, 32, 80},      {kCreditDesign, 64, 60},
      {kCreditDesigner, 82, 100},  {kCreditModelling, 44, 60},  {kCreditModellers, 20, 100},
  };
  for (const Placed& p : credits) {
    SCOPED_TRACE(p.text);
    EXPECT_GE(p.y, 60);
    // The depth is exclusive too: a sum of 140 means that the last row used is 139.
    EXPECT_LE(p.y + TextDepth(p.text), 140);
  }
}

}  // namespace
