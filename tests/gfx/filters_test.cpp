/*
 * Runs the hole filler, the doubler and the blurs over small made-up pictures and compares pixels
 * with worked-out values, then holds two of the blurs against plain loops. The blurs work in
 * place, so the order of pixels is part of their result: the neighbours above and to the left are
 * already rewritten when a pixel is computed, those to the right and below are not. The other
 * filters write to a separate plane, which is filled with a stray value first so that a pixel left
 * unwritten shows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "gfx/filters.h"

namespace {

using gfx::Plane;

// Returned as int so that a failed comparison prints a number and not a character.
int At(const Plane& plane, int x, int y) { return plane[y * 320 + x]; }

Plane Filled(std::uint8_t value) {
  Plane plane;
  plane.fill(value);
  return plane;
}

TEST(FillHoles, KeepsPixelsAndFillsZerosFromTheirNeighbours) {
  struct Case {
    const char* name;
    std::function<void(Plane&)> draw;
    std::function<int(int x, int y)> expected;
  };
  const Case cases[] = {
      {"all 255", [](Plane& p) { p.fill(255); }, [](int, int) { return 255; }},
      {"all 0", [](Plane& p) { p.fill(0); }, [](int, int) { return 0; }},
      {"single pixel",
       [](Plane& p) {
         p.fill(0);
         p[100 * 320 + 50] = 255;
       },
       [](int x, int y) {
         if (x == 50 && y == 100) return 255;
         // A hole takes the mean of its eight neighbours, cut down: 255 / 8 gives 31. The filled
         // pixels are not read back, so the spread stops one pixel out.
         return std::abs(x - 50) <= 1 && std::abs(y - 100) <= 1 ? 31 : 0;
       }},
  };
  for (const Case& c : cases) {
    Plane source, destination;
    c.draw(source);
    destination.fill(9);
    gfx::FillHoles(source, destination);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) ASSERT_EQ(At(destination, x, y), c.expected(x, y)) << c.name << " " << x << "," << y;
    }
  }
}

TEST(DoubleValues, WrapsAtEightBits) {
  // The doubled value keeps its low eight bits and does not stop at 255: 200 gives 400 - 256 =
  // 144.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {127, 254}, {128, 0}, {200, 144}, {255, 254}};
  for (auto [in, out] : cases) {
    Plane source = Filled(static_cast<std::uint8_t>(in)), destination = Filled(7);
    gfx::DoubleValues(source, destination);
    EXPECT_EQ(destination, Filled(static_cast<std::uint8_t>(out))) << in;
  }
}

TEST(Blur4WithCentre, ReadsRewrittenNeighboursAndZeroesTheLastColumn) {
  Plane plane = Filled(200);
  gfx::Blur4WithCentre(plane);
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(At(plane, x, 0), 200) << x;
    ASSERT_EQ(At(plane, x, 199), 200) << x;
  }
  for (int x = 0; x < 319; ++x) ASSERT_EQ(At(plane, x, 1), 200) << x;
  // In row 2 the left neighbour of column 0 is the zeroed last column of row 1, so the mean is 600
  // / 4 = 150. Each result feeds the next: (150 + 600) / 4 = 187, then 196, then 199.
  const int row2[] = {150, 187, 196, 199};
  // Further down, the pixel above is darkened as well. Column 0 goes 150, 137, 134 and settles at
  // (0 + 133 + 400) / 4 = 133 from row 5 on.
  const int later_rows[] = {133, 177, 192, 197};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(At(plane, x, 2), row2[x]) << x;
    for (int y = 5; y < 199; ++y) ASSERT_EQ(At(plane, x, y), later_rows[x]) << x << "," << y;
  }
  EXPECT_EQ(At(plane, 100, 2), 199);
  for (int y = 1; y < 199; ++y) ASSERT_EQ(At(plane, 319, y), 0) << y;
}

TEST(Blur4, TakesZeroFromOutsideThePlane) {
  Plane plane = Filled(100);
  gfx::Blur4(plane);
  // The first pixel has nothing above or to the left: 200 / 4 = 50. The next reads that 50: 250 /
  // 4 = 62.
  const int row0[] = {50, 62, 65, 66, 66};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(At(plane, x, 0), row0[x]) << x;
  // Each mean truncates; rows near the top still carry the zero from above.
  for (int y = 5; y < 199; ++y) {
    // The side columns need no exception, because one byte left of column 0 is column 319 of the
    // row above.
    for (int x = 0; x < 320; ++x) ASSERT_EQ(At(plane, x, y), 99) << x << "," << y;
  }
  // Right and below are both outside: (66 + 99) / 4 = 41.
  EXPECT_EQ(At(plane, 319, 199), 41);
}

TEST(Blur8, FiltersOnlyItsWindowInRowOrder) {
  Plane plane = Filled(80);
  gfx::Blur8(plane);
  // Row 0 reads 0 above; each pixel then sees its rewritten left neighbour.
  EXPECT_EQ(At(plane, 70, 0), 50);
  // Five of the eight neighbours lie inside the plane, one of them the 50 just written: (50 + 4 *
  // 80) / 8 = 46.
  EXPECT_EQ(At(plane, 71, 0), 46);
  // The row above gives 80 from outside the window, then 50 and 46: (176 + 5 * 80) / 8 = 72.
  EXPECT_EQ(At(plane, 70, 1), 72);  // the row above already rewritten
  Plane pattern;
  for (int i = 0; i < 64000; ++i) pattern[i] = static_cast<std::uint8_t>(i * 7);
  Plane blurred = pattern;
  gfx::Blur8(blurred);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Columns 70 to 249 are the ones the blur may change.
      if (x >= 70 && x < 250) continue;
      ASSERT_EQ(At(blurred, x, y), At(pattern, x, y)) << x << "," << y;
    }
  }
  // Without this, a blur that did nothing would pass the loop above.
  EXPECT_NE(blurred, pattern);
}

// The fast blurs against their definitions, one pixel at a time in
// increasing offset order.
int AtOffset(const Plane& plane, int offset) {
  return offset >= 0 && offset < gfx::kPlaneSize ? plane[offset] : 0;
}

void Blur4OnePixelAtATime(Plane& plane) {
  for (int i = 0; i < gfx::kPlaneSize; ++i) {
    // The plane is read as one run of bytes, so left and right carry over between rows and only
    // its two ends read zero.
    const int sum = AtOffset(plane, i + 1) + AtOffset(plane, i - 1) + AtOffset(plane, i + 320) + AtOffset(plane, i - 320);
    plane[i] = static_cast<std::uint8_t>(sum >> 2);
  }
}

void Blur8OnePixelAtATime(Plane& plane) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 70; x < 250; ++x) {
      const int i = y * 320 + x;
      const int sum = AtOffset(plane, i - 1) + AtOffset(plane, i + 1) + AtOffset(plane, i + 320) +
                      AtOffset(plane, i + 321) + AtOffset(plane, i - 321) + AtOffset(plane, i - 320) +
                      AtOffset(plane, i - 319) + AtOffset(plane, i + 319);
      plane[i] = static_cast<std::uint8_t>(sum >> 3);
    }
  }
}

// Noise, full white and a checkerboard: every sum from 0 to the largest.
std::vector<Plane> TestPlanes() {
  std::vector<Plane> planes(3);
  // The fixed seed gives the same noise on every run.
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
    // Both start from their own copy, since each blur overwrites its input.
    Plane fast = start, reference = start;
    gfx::Blur4(fast);
    Blur4OnePixelAtATime(reference);
    ASSERT_EQ(fast, reference) << "Blur4";
    fast = start;
    reference = start;
    gfx::Blur8(fast);
    Blur8OnePixelAtATime(reference);
    ASSERT_EQ(fast, reference) << "Blur8";
  }
}

}  // namespace
