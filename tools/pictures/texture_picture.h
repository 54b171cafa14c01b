// PlaneB at start: the group's name for the opening ring, the glow and the
// discs that the lens flares are cut from, and the marble tile.
#pragma once

#include <string_view>

#include "assets/assets.h"
#include "typeface.h"

namespace pictures {

// The 90 x 90 tile sits at columns 0..89, rows 90..179 of the plane.
inline constexpr int kTileSize = 90;
inline constexpr int kTileTop = 90;

assets::PlaneBytes BuildTexturePlane(const Typeface& typeface, std::string_view group_name);

}  // namespace pictures
