// The carried pictures and palettes have the forms the scenes rely on:
// value sets, empty regions, where each part lies, ranges and anchor rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "assets/tables.h"

namespace {

using namespace assets;
constexpr int kWidth = 320;

// Widened to int so that callers can subtract two pixels and get a negative step. Nothing checks
// the coordinates: x = 320 would read column 0 of the next row.
int At(const PlaneBytes& plane, int x, int y) { return plane[static_cast<std::size_t>(y * kWidth + x)]; }

// Since both ends belong to the box, a width is right - left + 1. The empty box {0, 0, -1, -1}
// therefore contains no pixel.
struct Box {
  int left, top, right, bottom;  // inclusive
  bool operator==(const Box&) const = default;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Bounding box of the non-zero pixels within a region; {0,0,-1,-1} if none.
Box InkBox(const PlaneBytes& plane, const Box& region) {
  // The box starts inside out, left and top past the plane and right and bottom before it, so the
  // first ink pixel sets all four sides at once.
  Box box{kWidth, 200, -1, -1};
  for (int y = region.top; y <= region.bottom; ++y) {
    for (int x = region.left; x <= region.right; ++x) {
      if (At(plane, x, y) != 0) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y)};
      }
    }
  }
  // The right side is still -1 only when no pixel was found; the starting values 320 and 200 are
  // then replaced, so callers can compare against one fixed empty box.
  return box.right < 0 ? Box{0, 0, -1, -1} : box;
}

// Both rows are included, over the full width.
bool RowsZero(const PlaneBytes& plane, int first, int last) {
  return InkBox(plane, {0, first, kWidth - 1, last}).right < 0;
}

// --- PlaneA: glyph sheet and title logo ---------------------------------

TEST(GlyphPlane, HoldsOnlyWhiteOnBlackWithEmptyTopAndBottomRows) {
  const PlaneBytes& a = PlaneAStart();
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](std::uint8_t v) { return v == 0 || v == 255; }));
  EXPECT_TRUE(RowsZero(a, 0, 4));
  EXPECT_TRUE(RowsZero(a, 193, 199));
}

// The rectangle of a table entry in sheet coordinates.
Box Rectangle(const GlyphEntry& g) {
  // The table's right column and the band's end row are exclusive, hence the two subtractions:
  // left 10 and right 30 cover columns 10 to 29.
  const GlyphBand& band = GlyphBandTable[g.band];
  return {g.left, band.top, g.right - 1, band.end - 1};
}

TEST(GlyphPlane, EveryGlyphLiesInsideItsRectangleClearOfTheOuterColumns) {
  const PlaneBytes& a = PlaneAStart();
  for (const GlyphEntry& g : GlyphTables) {
    const Box rect = Rectangle(g);
    const Box ink = InkBox(a, rect);
    SCOPED_TRACE("rectangle at column " + std::to_string(g.left) + ", band " + std::to_string(g.band));
    // An empty glyph has to stop the test here, because its right side of -1 would pass the check
    // against the rectangle's right edge.
    ASSERT_GE(ink.right, 0) << "empty glyph";
    // Strict on both sides, so at least one blank column remains at each edge of the rectangle.
    EXPECT_GT(ink.left, rect.left);
    EXPECT_LT(ink.right, rect.right);
  }
  // No ink outside every rectangle, so no stray pixel reaches the screen.
  for (int y = 0; y < 148; ++y) {
    // Only rows 0 to 147 belong to the glyphs; the logo lies below them and is outside every
    // rectangle.
    for (int x = 0; x < kWidth; ++x) {
      if (At(a, x, y) != 0) {
        EXPECT_TRUE(std::any_of(GlyphTables.begin(), GlyphTables.end(),
                                [&](const GlyphEntry& g) { return Rectangle(g).Contains(x, y); }))
            << "stray ink at " << x << ", " << y;
      }
    }
  }
}

// First and last ink row of a glyph as drawn, counted from the pen's row.
std::pair<int, int> InkRowsBelowPen(char c) {
  // Characters are only keys into the tables: codes above 0x60 count from 'a', the others from
  // 'A'. The caller must pass one that has an entry, as the index is not checked.
  const GlyphEntry& g = c > 0x60 ? LowerGlyphTable[c - 'a'] : UpperGlyphTable[c - 'A'];
  const Box ink = InkBox(PlaneAStart(), Rectangle(g));
  const GlyphBand& band = GlyphBandTable[g.band];
  // The band's drop moves its rows down from the pen. With band top 10, drop 3 and first ink row
  // 12, the result is 12 - 10 + 3 = 5.
  return {ink.top - band.top + band.drop, ink.bottom - band.top + band.drop};
}

TEST(GlyphPlane, EveryLineSetsOnOneBaseline) {
  const std::string descenders = "gjpqy";
  const std::string x_height = "acegmnopqrsuvwxyz";
  // H, I, J, L, Q, R and V are left out, so nothing here covers their slots.
  for (const char c : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGKMNOPSTUWXYZ")) {
    SCOPED_TRACE(std::string(1, c));
    const auto [top, bottom] = InkRowsBelowPen(c);
    // Row 30 below the pen is the baseline; descenders reach eight rows further.
    EXPECT_EQ(bottom, descenders.find(c) != std::string::npos ? 38 : 30);
    if (x_height.find(c) != std::string::npos) {
      EXPECT_EQ(top, 9);
    } else if (c >= 'A' && c <= 'X') {
      EXPECT_EQ(top, 2);  // capitals, "97" and "&"
    } else if (c != 't' && c != 'Y') {
      // The tops of 't' and 'Y' are left free; for those two only the bottom row is checked.
      EXPECT_LE(top, 2);  // ascenders, "!"
    }
  }
}

// The rectangles stretch letters by different amounts; their stems keep
// one width all the same, in the lower case and in the capitals.
TEST(GlyphPlane, StraightStemsShareOneWidthHoweverTheLetterIsStretched) {
  std::set<int> widths;
  for (const char c : std::string("bdhnpquNU")) {
    SCOPED_TRACE(std::string(1, c));
    const GlyphEntry& g = c > 0x60 ? LowerGlyphTable[c - 'a'] : UpperGlyphTable[c - 'A'];
    const GlyphBand& band = GlyphBandTable[g.band];
    const int y = band.top - band.drop + (c > 0x60 ? 20 : 16);  // mid x-height, mid capital
    std::vector<int> runs;
    for (int x = g.left, run = 0; x <= g.right; ++x) {
      if (x < g.right && At(PlaneAStart(), x, y) != 0) {
        ++run;
      } else if (run > 0) {
        runs.push_back(run);
        run = 0;
      }
    }
    ASSERT_GE(runs.size(), 2u);  // the outer stems, and the diagonal of "N" between them
    widths.insert(runs.front());
    widths.insert(runs.back());
  }
  EXPECT_EQ(widths.size(), 1u);
}

// The show's softening turns a clear pixel between two strokes into mid
// grey, a smudge that splits a letter; the glyphs leave none.
TEST(GlyphPlane, NoGlyphHasASlitOnePixelWide) {
  const PlaneBytes& a = PlaneAStart();
  for (int y = 1; y < 150; ++y) {
    for (int x = 1; x < kWidth - 1; ++x) {
      if (At(a, x, y) != 0) continue;
      EXPECT_FALSE(At(a, x - 1, y) != 0 && At(a, x + 1, y) != 0) << "across at " << x << ", " << y;
      EXPECT_FALSE(At(a, x, y - 1) != 0 && At(a, x, y + 1) != 0) << "down at " << x << ", " << y;
    }
  }
}

TEST(GlyphPlane, TitleLogoFillsItsBox) {
  const PlaneBytes& a = PlaneAStart();
  EXPECT_EQ(InkBox(a, {0, 148, kWidth - 1, 199}), (Box{5, 151, 313, 192}));
  // Between the glyph rows and the logo nothing is drawn.
  EXPECT_TRUE(RowsZero(a, 148, 150));
}

// --- PlaneB: texture picture ---------------------------------------------

constexpr Box kName{8, 9, 177, 50};
constexpr Box kGlow{246, 43, 287, 81};
constexpr Box kTile{0, 90, 89, 179};
// The boxes shrink from 84 by 69 to 18 by 16 pixels and are separated by empty columns, so none
// shares a pixel with its neighbour or with the tile.
constexpr std::array<Box, 4> kDiscs{{
    {90, 90, 173, 158}, {186, 90, 241, 137}, {251, 90, 285, 118}, {294, 90, 311, 105}}};

// The later tests look only inside each part's box, so this one is what catches ink between them.
TEST(TexturePlane, IsZeroOutsideItsParts) {
  const PlaneBytes& b = PlaneBStart();
  std::vector<Box> parts{kName, kGlow, kTile};
  parts.insert(parts.end(), kDiscs.begin(), kDiscs.end());
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (At(b, x, y) != 0) {
        EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const Box& p) { return p.Contains(x, y); }))
            << "stray value at " << x << ", " << y;
      }
    }
  }
}

TEST(TexturePlane, NameAndGlowAreWhiteWithSoftEdges) {
  const PlaneBytes& b = PlaneBStart();
  for (const Box& part : {kName, kGlow}) {
    int brightest = 0;
    int soft = 0;
    for (int y = part.top; y <= part.bottom; ++y) {
      for (int x = part.left; x <= part.right; ++x) {
        brightest = std::max(brightest, At(b, x, y));
        // Adds one for each pixel strictly between black and full white.
        soft += At(b, x, y) > 0 && At(b, x, y) < 255;
      }
    }
    EXPECT_EQ(brightest, 255);
    EXPECT_GT(soft, 100);
  }
  // Ink must touch all four sides of the name's box; the glow is not held to that.
  EXPECT_EQ(InkBox(b, kName), kName);
}

// The ring reads ten columns beyond the name; any clear column at the name's
// ends would widen the gap where the ring closes.
TEST(TexturePlane, NameLettersReachBothEndsOfTheName) {
  const PlaneBytes& b = PlaneBStart();
  for (const int x : {kName.left, kName.right}) {
    int brightest = 0;
    for (int y = kName.top; y <= kName.bottom; ++y) brightest = std::max(brightest, At(b, x, y));
    EXPECT_GE(brightest, 128) << "column " << x;  // letter, not glow
  }
}

TEST(TexturePlane, SwirlTileSpansItsRangeAndRepeatsWithoutSeam) {
  const PlaneBytes& b = PlaneBStart();
  int low = 255, high = 0;
  int inner_step = 0, seam_step = 0;
  // The tile starts at column 0, so only the row needs an offset.
  const auto tile = [&](int x, int y) { return At(b, x, 90 + y); };
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 90; ++x) {
      low = std::min(low, tile(x, y));
      high = std::max(high, tile(x, y));
      // Steps to the right and down; from the last column or row they cross the seam.
      int& across = x == 89 ? seam_step : inner_step;
      // At x = 89 the modulo leads back to column 0, which is the neighbour a repeated tile would
      // show.
      across = std::max(across, std::abs(tile((x + 1) % 90, y) - tile(x, y)));
      int& down = y == 89 ? seam_step : inner_step;
      down = std::max(down, std::abs(tile(x, (y + 1) % 90) - tile(x, y)));
    }
  }
  EXPECT_EQ(low, 8);
  EXPECT_EQ(high, 119);
  // The seam is judged against the tile itself: its largest jump may not exceed the largest one
  // inside.
  EXPECT_LE(seam_step, inner_step);
}

TEST(TexturePlane, DiscsAreDarkGreyAndFillTheirBoxes) {
  const PlaneBytes& b = PlaneBStart();
  for (const Box& disc : kDiscs) {
    SCOPED_TRACE("disc at column " + std::to_string(disc.left));
    EXPECT_EQ(InkBox(b, disc), disc);
    for (int y = disc.top; y <= disc.bottom; ++y) {
      for (int x = disc.left; x <= disc.right; ++x) {
        // Zeros are allowed because a disc leaves the corners of its box empty.
        if (At(b, x, y) != 0) {
          ASSERT_GE(At(b, x, y), 16);
          ASSERT_LE(At(b, x, y), 50);
        }
      }
    }
  }
}

// --- PlaneF: dome picture ------------------------------------------------

TEST(DomePlane, UpperHalfDiscInTheObjectRamp) {
  const PlaneBytes& f = PlaneFStart();
  EXPECT_TRUE(RowsZero(f, 100, 199));
  EXPECT_EQ(InkBox(f, {0, 0, kWidth - 1, 199}), (Box{66, 22, 254, 99}));
  std::set<int> values;
  for (const std::uint8_t v : f) {
    if (v != 0) {
      values.insert(v);
    }
  }
  EXPECT_GE(*values.begin(), 11);
  // Together with the lower bound this keeps the dome within entries 11 to 182, the ramp checked
  // in the object palette below.
  EXPECT_LE(*values.rbegin(), 181);
  EXPECT_GE(values.size(), 150u);
}

// The object reads the disc at (rotated normal) / 2 from its centre, 75
// texels at most: its faces toward the viewer read near the centre, which
// must be bright with a hot core, and every edge of the picture must be
// soft, since a hard edge or a one-texel dot shows as steps and sparkles
// where the object's triangles stretch the picture.
TEST(DomePlane, ItsCentreIsBrightAndItsEdgesSoft) {
  PlaneBytes disc = PlaneFStart();
  for (int y = 0; y < 100; ++y) {
    std::copy_n(disc.begin() + y * kWidth, kWidth, disc.begin() + (199 - y) * kWidth);
  }
  const auto from_centre = [](int x, int y) { return std::hypot(x - 160.0, y - 99.5); };
  int darkest_near_centre = 255, core = 0, steepest = 0;
  for (int y = 0; y + 1 < 200; ++y) {
    for (int x = 0; x + 1 < kWidth; ++x) {
      const double r = from_centre(x, y);
      if (r <= 30) darkest_near_centre = std::min(darkest_near_centre, At(disc, x, y));
      if (r <= 4) core = std::max(core, At(disc, x, y));
      if (r <= 75) {
        steepest = std::max({steepest, std::abs(At(disc, x, y) - At(disc, x + 1, y)),
                             std::abs(At(disc, x, y) - At(disc, x, y + 1))});
      }
    }
  }
  EXPECT_GE(darkest_near_centre, 120);
  EXPECT_GE(core, 170);
  EXPECT_LE(steepest, 32);
}

// --- Palettes ------------------------------------------------------------

struct Row {
  int entry, r, g, b;
};

void ExpectRows(const PaletteBytes& p, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE("entry " + std::to_string(row.entry));
    // Entries are three bytes in the order red, green, blue, so entry 32 occupies bytes 96 to 98.
    EXPECT_EQ(p[3 * row.entry], row.r);
    EXPECT_EQ(p[3 * row.entry + 1], row.g);
    EXPECT_EQ(p[3 * row.entry + 2], row.b);
  }
}

void ExpectWhiteFrom(const PaletteBytes& p, int first) {
  for (int e = first; e < 256; ++e) {
    ExpectRows(p, {{e, 63, 63, 63}});
  }
}

// Compares each channel on its own and accepts equal neighbours, so a flat white tail passes.
void ExpectRising(const PaletteBytes& p) {
  for (int e = 1; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(p[3 * e + c], p[3 * (e - 1) + c]) << "entry " << e << ", channel " << c;
    }
  }
}

int Brightest(const PaletteBytes& p) { return *std::max_element(p.begin(), p.end()); }

TEST(Palettes, VioletRisesThroughItsAnchorsToOneWhiteEntry) {
  const PaletteBytes& p = VioletPalette();
  ExpectRows(p, {{0, 0, 0, 0}, {32, 10, 0, 15}, {64, 20, 1, 32}, {96, 31, 2, 48}, {128, 39, 16, 52},
                 {160, 44, 26, 55}, {192, 50, 37, 57}, {224, 56, 50, 60}, {255, 63, 63, 63}});
  ExpectRising(p);
  // Bytes 762 to 764 are entry 254. As the palette never falls, a white entry any earlier would
  // make this one white too, so the check leaves 255 as the only one.
  EXPECT_FALSE(p[762] == 63 && p[763] == 63 && p[764] == 63) << "entry 254 is white";
}

TEST(Palettes, AmberRisesThroughItsAnchorsToWhite) {
  const PaletteBytes& p = AmberPalette();
  ExpectRows(p, {{0, 0, 0, 0}, {32, 10, 4, 0}, {64, 21, 10, 0}, {96, 32, 15, 0}, {128, 43, 21, 0},
                 {150, 51, 24, 0}, {160, 52, 27, 3}, {192, 55, 38, 21}, {208, 58, 48, 38},
                 {222, 62, 61, 61}});
  ExpectWhiteFrom(p, 223);
  ExpectRising(p);
}

TEST(Palettes, EmbossPassesItsAnchorsToWhite) {
  const PaletteBytes& p = EmbossPalette();
  ExpectRows(p, {{0, 0, 2, 0}, {32, 2, 10, 1}, {64, 10, 19, 5}, {96, 21, 28, 12}, {128, 33, 37, 21},
                 {160, 45, 46, 33}, {176, 50, 50, 40}, {192, 54, 49, 44}, {208, 58, 52, 52},
                 {222, 62, 61, 61}});
  ExpectWhiteFrom(p, 223);
  // Green falls from 50 at entry 176 to 49 at 192, so this palette cannot be held to a steady
  // rise, only to the channel maximum.
  EXPECT_LE(Brightest(p), 63);
}

TEST(Palettes, ObjectHoldsTheDomeRampFixedColoursAndTheBackgroundRamp) {
  const PaletteBytes& p = ObjectPalette();
  EXPECT_LE(Brightest(p), 59);
  // Entries 10 and 183 enclose the dome ramp, 193 and 233 the background ramp, which pins where
  // both begin and end.
  for (const int e : {0, 5, 10, 183, 191, 192, 193, 233, 244, 255}) {
    ExpectRows(p, {{e, 0, 0, 0}});
  }
  ExpectRows(p, {{184, 24, 20, 32}, {185, 36, 20, 32}, {186, 26, 30, 32}, {187, 38, 30, 32},
                 {188, 12, 38, 32}, {189, 24, 40, 32}, {190, 36, 40, 32},
                 {194, 1, 1, 1}, {232, 37, 39, 39}});
  // Both ramps brighten steadily, so a mean of indices is a mean of brightness.
  const auto sum = [&p](int e) { return p[3 * e] + p[3 * e + 1] + p[3 * e + 2]; };
  // The channels are summed, so one may dip while the others make up for it. From 194 to 232 the
  // sum climbs from 3 to 115 in 38 steps, about 3 each, within the limit of 4.
  for (const auto& [first, last] : {std::pair{11, 182}, std::pair{194, 232}}) {
    for (int e = first + 1; e <= last; ++e) {
      SCOPED_TRACE("entry " + std::to_string(e));
      EXPECT_GE(sum(e) - sum(e - 1), 0);
      EXPECT_LE(sum(e) - sum(e - 1), 4);
    }
  }
  // Even the darkest dome entry differs from the black of entry 0.
  EXPECT_GT(sum(11), 0);
}

}  // namespace
