#include "scenes/textured_triangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using gfx::Plane;
using scenes::TriangleRecord;

constexpr int kW = gfx::kWidth;

// Every texel distinct from its neighbours and never 0, so a drawn pixel
// shows where it was read from.
std::uint8_t Texel(int u, int v) { return static_cast<std::uint8_t>(1 + (u * 3 + v * 11) % 250); }

struct Fixture {
  std::unique_ptr<Plane> texture = std::make_unique<Plane>();
  std::unique_ptr<Plane> colour = std::make_unique<Plane>();
  std::unique_ptr<Plane> depth = std::make_unique<Plane>();
  Fixture() {
    for (int v = 0; v < gfx::kHeight; ++v)
      for (int u = 0; u < kW; ++u) (*texture)[v * kW + u] = Texel(u, v);
    colour->fill(0);
    depth->fill(0);
  }
  void Draw(TriangleRecord record, std::uint8_t depth_byte) {
    scenes::DrawTexturedTriangle(record, *texture, depth_byte, *colour, *depth);
  }
  std::uint8_t At(int x, int y) const { return (*colour)[y * kW + x]; }
  bool Untouched() const {
    return std::all_of(colour->begin(), colour->end(), [](auto b) { return b == 0; }) &&
           std::all_of(depth->begin(), depth->end(), [](auto b) { return b == 0; });
  }
};

TriangleRecord Make(std::array<std::array<int, 4>, 3> corners) {
  TriangleRecord r;
  for (std::size_t i = 0; i < 3; ++i) {
    r.screen[i] = {static_cast<std::int16_t>(corners[i][0]), static_cast<std::int16_t>(corners[i][1])};
    r.texture[i] = {static_cast<std::int16_t>(corners[i][2]), static_cast<std::int16_t>(corners[i][3])};
  }
  return r;
}

// The same corners with the texture coordinates equal to the screen ones.
TriangleRecord Identity(std::array<std::array<int, 2>, 3> corners, int dx = 0, int dy = 0) {
  std::array<std::array<int, 4>, 3> c;
  for (std::size_t i = 0; i < 3; ++i) c[i] = {corners[i][0] + dx, corners[i][1] + dy, corners[i][0], corners[i][1]};
  return Make(c);
}

std::vector<int> RowsDrawn(const Fixture& f) {
  std::vector<int> rows;
  for (int y = 0; y < gfx::kHeight; ++y) {
    if (std::any_of(f.colour->begin() + y * kW, f.colour->begin() + (y + 1) * kW, [](auto b) { return b != 0; }))
      rows.push_back(y);
  }
  return rows;
}

TEST(DrawTexturedTriangle, DrawsNothingForTrianglesWithoutRowsOrOutsideThePlane) {
  const std::array<std::array<int, 4>, 3> cases[] = {
      {{{10, 50, 0, 0}, {90, 50, 9, 9}, {40, 50, 5, 5}}},            // one row
      {{{-90, 10, 0, 0}, {-20, 60, 9, 9}, {-50, 90, 5, 5}}},         // left of column 0
      {{{330, 10, 0, 0}, {400, 60, 9, 9}, {360, 90, 5, 5}}},         // right of column 319
      {{{10, -80, 0, 0}, {90, -30, 9, 9}, {40, 0, 5, 5}}},           // ends on row 0, which is not drawn
      {{{10, 200, 0, 0}, {90, 230, 9, 9}, {40, 260, 5, 5}}},         // below row 199
      {{{-100, -100, 0, 0}, {500, -60, 9, 9}, {200, -1, 5, 5}}},     // wide, above the plane
  };
  for (const auto& corners : cases) {
    Fixture f;
    f.Draw(Make(corners), 100);
    EXPECT_TRUE(f.Untouched()) << corners[0][0] << "," << corners[0][1];
  }
}

TEST(DrawTexturedTriangle, IdentityMappingCopiesTheTextureWithBothSpanEnds) {
  // Vertical left edge, right edge of slope 1: row y covers x = 0..y, the
  // bottom row 20 is not drawn.
  Fixture f;
  f.Draw(Identity({{{0, 0}, {0, 20}, {20, 20}}}), 50);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      const bool inside = y < 20 && x <= y;
      EXPECT_EQ(f.At(x, y), inside ? Texel(x, y) : 0) << x << "," << y;
      EXPECT_EQ((*f.depth)[y * kW + x], inside ? 50 : 0) << x << "," << y;
    }
  }
}

TEST(DrawTexturedTriangle, FlatTopDrawsFromTheTopRowToTheRowAboveTheBottom) {
  for (auto corners : {std::array<std::array<int, 2>, 3>{{{30, 10}, {60, 10}, {45, 20}}},
                       std::array<std::array<int, 2>, 3>{{{60, 10}, {30, 10}, {45, 20}}}}) {
    Fixture f;
    f.Draw(Identity(corners), 9);
    const std::vector<int> expected = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_EQ(RowsDrawn(f), expected);
    for (int x = 29; x <= 61; ++x) EXPECT_EQ(f.At(x, 10), x >= 30 && x <= 60 ? Texel(x, 10) : 0) << x;
  }
}

TEST(DrawTexturedTriangle, SpanWithinOnePixelTakesTheLeftEdgesTexel) {
  // The top row's span starts and ends at the apex: one pixel, with the
  // apex's own texture coordinate.
  Fixture f;
  f.Draw(Make({{{50, 30, 200, 150}, {40, 40, 0, 0}, {60, 40, 9, 9}}}), 9);
  EXPECT_EQ(f.At(50, 30), Texel(200, 150));
  for (int x = 0; x < kW; ++x) EXPECT_EQ(f.At(x, 30), x == 50 ? Texel(200, 150) : 0) << x;

  // A flat top whose two corners share a column: vertex 0 is the left edge.
  Fixture g;
  g.Draw(Make({{{50, 30, 200, 150}, {50, 30, 100, 20}, {50, 40, 9, 9}}}), 9);
  EXPECT_EQ(g.At(50, 30), Texel(200, 150));
}

TEST(DrawTexturedTriangle, LowerPartGoesOnFromTheUpperPartsEdge) {
  // The short edge's slope 10/3 truncates, so after three rows it stands at
  // 9.99..., not at vertex 1's column 10; row 3 ends at column 9.
  Fixture f;
  f.Draw(Identity({{{0, 0}, {10, 3}, {0, 6}}}), 9);
  EXPECT_NE(f.At(9, 3), 0);
  EXPECT_EQ(f.At(10, 3), 0);
}

TEST(DrawTexturedTriangle, DepthTestKeepsNearerAndEqualPixels) {
  Fixture f;
  const auto square = Identity({{{0, 0}, {0, 10}, {10, 10}}});
  (*f.depth)[5 * kW + 2] = 30;  // equal: kept
  (*f.depth)[6 * kW + 2] = 31;  // nearer: kept
  (*f.depth)[7 * kW + 2] = 29;  // farther: drawn over
  f.Draw(square, 30);
  EXPECT_EQ(f.At(2, 5), 0);
  EXPECT_EQ(f.At(2, 6), 0);
  EXPECT_EQ(f.At(2, 7), Texel(2, 7));
  EXPECT_EQ((*f.depth)[7 * kW + 2], 30);

  // A second triangle at the same depth leaves the first one's pixels.
  f.Draw(Make({{{0, 0, 100, 100}, {0, 10, 100, 100}, {10, 10, 100, 100}}}), 30);
  EXPECT_EQ(f.At(3, 8), Texel(3, 8));

  Fixture cleared;
  cleared.Draw(square, 0);
  EXPECT_TRUE(cleared.Untouched());
}

TEST(DrawTexturedTriangle, PartsOutsideThePlaneGetTheTexelsOfALargerPlane) {
  // The same triangle drawn wholly inside, then moved up and left past the
  // plane's edges: every pixel still inside matches its moved counterpart.
  const std::array<std::array<int, 2>, 3> corners = {{{37, 5}, {3, 41}, {90, 70}}};
  Fixture inside;
  inside.Draw(Identity(corners, 40, 30), 9);
  for (auto [dx, dy] : {std::pair{-60, 0}, std::pair{0, -50}, std::pair{-70, -60}}) {
    Fixture moved;
    moved.Draw(Identity(corners, 40 + dx, 30 + dy), 9);
    for (int y = 0; y < gfx::kHeight; ++y) {
      for (int x = 0; x < kW; ++x) {
        const int sx = x - dx, sy = y - dy;
        const bool in_source = sx >= 0 && sx < kW && sy >= 0 && sy < gfx::kHeight;
        ASSERT_EQ(moved.At(x, y), in_source ? inside.At(sx, sy) : 0) << dx << "," << dy << " at " << x << "," << y;
      }
    }
  }
}

TEST(DrawTexturedTriangle, ClipsAtThePlanesRightAndBottomWithoutWrapping) {
  Fixture f;
  f.Draw(Identity({{{250, 190}, {400, 190}, {250, 260}}}, 0, 0), 9);
  for (int x = 0; x < 250; ++x) EXPECT_EQ(f.At(x, 199), 0) << x;
  EXPECT_NE(f.At(319, 190), 0);
  EXPECT_NE(f.At(250, 199), 0);
  for (int x = 0; x < kW; ++x) EXPECT_EQ(f.At(x, 0), 0) << x;  // nothing wrapped to the top
}

TEST(DrawTexturedTriangle, TextureReadsPastTheTexturesEdgesTakeTheEdgeTexel) {
  const std::array<std::pair<int, int>, 4> coordinates = {{{5, -11}, {300, 202}, {-3, 50}, {330, 50}}};
  for (auto [u, v] : coordinates) {
    Fixture f;
    f.Draw(Make({{{10, 10, u, v}, {10, 20, u, v}, {20, 20, u, v}}}), 9);
    EXPECT_EQ(f.At(12, 15), Texel(std::clamp(u, 0, 319), std::clamp(v, 0, 199))) << u << "," << v;
  }
}

// Coordinates that leave the texture part way along a span, one texel a
// pixel: the pixels before the edge read their own texels, those after it
// the edge's.
TEST(DrawTexturedTriangle, SpansThatLeaveTheTextureTakeTheEdgeTexelFromThereOn) {
  struct Case {
    int u, v, step;  // at the corner (10, 10); both move by step a pixel
  };
  for (const Case c : {Case{10, 5, -1}, Case{300, 180, 1}}) {
    Fixture f;
    f.Draw(Make({{{10, 10, c.u, c.v}, {50, 10, c.u + 40 * c.step, c.v}, {10, 50, c.u, c.v + 40 * c.step}}}), 9);
    int drawn = 0;
    for (int y = 10; y < 50; ++y) {
      for (int x = 10; x <= 50; ++x) {
        if (f.At(x, y) == 0) continue;
        ++drawn;
        const int u = c.u + c.step * (x - 10), v = c.v + c.step * (y - 10);
        ASSERT_EQ(f.At(x, y), Texel(std::clamp(u, 0, 319), std::clamp(v, 0, 199))) << x << "," << y;
      }
    }
    EXPECT_GT(drawn, 800) << c.step;
  }
}

TEST(DrawTexturedTriangle, LeavesTheRecordSortedAndDrawsTheSameInAnyOrder) {
  std::array<std::array<int, 4>, 3> corners = {{{37, 5, 1, 2}, {3, 41, 3, 4}, {90, 70, 5, 6}}};
  Fixture reference;
  reference.Draw(Make(corners), 9);
  std::sort(corners.begin(), corners.end());
  do {
    Fixture f;
    TriangleRecord record = Make(corners);
    scenes::DrawTexturedTriangle(record, *f.texture, 9, *f.colour, *f.depth);
    EXPECT_EQ(*f.colour, *reference.colour);
    const int ys[3] = {record.screen[0].y, record.screen[1].y, record.screen[2].y};
    EXPECT_TRUE(ys[0] <= ys[1] && ys[1] <= ys[2]);
    // Each vertex kept its own texture coordinate.
    for (const auto& [screen, texture] : {std::pair{record.screen[0], record.texture[0]},
                                          std::pair{record.screen[1], record.texture[1]},
                                          std::pair{record.screen[2], record.texture[2]}}) {
      EXPECT_EQ(texture.u, screen.x == 37 ? 1 : screen.x == 3 ? 3 : 5);
    }
  } while (std::next_permutation(corners.begin(), corners.end()));
}

}  // namespace
