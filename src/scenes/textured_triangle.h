// The textured triangle rasterizer: affine texture mapping in 16.16 fixed
// point with one depth byte per triangle, tested and written per pixel.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/planes.h"

namespace scenes {

struct ScreenPoint {
  std::int16_t x, y;
};
struct TexturePoint {
  std::int16_t u, v;  // column and row of the texture plane
};

// Twelve words: x0 y0 x1 y1 x2 y2, then tu0 tv0 tu1 tv1 tu2 tv2.
struct TriangleRecord {
  std::array<ScreenPoint, 3> screen;
  std::array<TexturePoint, 3> texture;
};

// Fills the triangle with texels where the depth plane holds less than
// depth (a larger depth is nearer). Leaves the record's vertices sorted by
// ascending y.
void DrawTexturedTriangle(TriangleRecord& record, const gfx::Plane& texture, std::uint8_t depth,
                          gfx::Plane& destination, gfx::Plane& depth_plane);

}  // namespace scenes
