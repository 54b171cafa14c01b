// The tunnel table engine shared by both tunnel scenes: per-pixel angle and
// distance maps built once per scene start, and the lookup that turns them
// plus two scroll offsets into a texel position.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/planes.h"

namespace scenes {

// AngleMap lives in PlaneE (0..180, within the pixel's quarter), DistanceMap
// in PlaneD (0..189, pixels from the centre).
inline gfx::Plane& AngleMap() { return gfx::PlaneE; }
inline gfx::Plane& DistanceMap() { return gfx::PlaneD; }

inline constexpr int kCentreX = gfx::kWidth / 2;
inline constexpr int kCentreY = gfx::kHeight / 2;

// Fills AngleMap and DistanceMap from a polar plot of the lower-right
// quarter. Clears PlaneC, which is left of no use.
void BuildTunnelMaps();

// Added to an AngleMap value to make a full-turn angle starting below the
// centre and running through right, top and left.
inline constexpr std::uint16_t QuadrantOffset(int x, int y) {
  if (x >= kCentreX) return y >= kCentreY ? 0 : 180;
  return y >= kCentreY ? 540 : 360;
}

// Texture columns in a full turn (four half degrees each); the textures
// repeat every 90 or 180 pixels, so stepping back by a turn is seamless.
inline constexpr std::uint16_t kTextureTurn = 180;
inline constexpr std::uint16_t kLookupWrap = 185;

// Both wraps are a single subtraction, so neither ever exceeds 185.
inline constexpr std::uint16_t WrapLookup(std::uint16_t value) {
  return value >= kLookupWrap ? static_cast<std::uint16_t>(value - kTextureTurn) : value;
}

inline constexpr std::uint16_t TunnelColumn(std::uint16_t angle_value, std::uint16_t quadrant_offset,
                                            std::uint16_t angle_scroll) {
  return WrapLookup(static_cast<std::uint16_t>(((angle_value + quadrant_offset) >> 2) + angle_scroll));
}

inline constexpr std::uint16_t TunnelRow(std::uint16_t row_value, std::uint16_t depth_scroll) {
  return WrapLookup(static_cast<std::uint16_t>(row_value + depth_scroll));
}

// Plane offset of a texture row, kept to 16 bits like the rest.
inline constexpr std::uint16_t RowOffset(std::uint16_t row) { return static_cast<std::uint16_t>(row * gfx::kWidth); }

// Every row's offset as a table, the tests' reference for the lookups.
using RowOffsetTable = std::array<std::uint16_t, 320>;
RowOffsetTable BuildRowOffsetTable();

// Each pixel's texture column before the scroll, from its angle value and
// quarter: (angle value + quadrant offset) / 4, 0..180. Made with the maps.
const gfx::Plane& ColumnMap();

// The texel offsets of count pixels from their columns (ColumnMap) and
// texture row values, as TunnelColumn and TunnelRow give them for scrolls
// of at most 185, which the scenes' scrolls never exceed. A frame's
// arithmetic in one loop the compiler vectorises, 8 bits a lane where it
// can, so that what is left per pixel is the texture read.
void TunnelTexelOffsets(const std::uint8_t* columns, const std::uint8_t* row_values, int count,
                        std::uint16_t angle_scroll, std::uint16_t depth_scroll, std::uint16_t* offsets);

}  // namespace scenes
