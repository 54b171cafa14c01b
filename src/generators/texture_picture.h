// PlaneB at start: the glow and the discs that the lens flares are cut from,
// and the marble tile. The group's name, set from a font, is drawn into its
// box by the picture tools (tools/pictures/texture_name.h); the program that
// makes its planes at start carries that box as it is.
#pragma once

#include "assets/assets.h"

namespace pictures {

// The 90 x 90 tile sits at columns 0..89, rows 90..179 of the plane.
inline constexpr int kTileSize = 90;
inline constexpr int kTileTop = 90;

// The name's box, which nothing else on the plane touches.
inline constexpr int kNameLeft = 8;
inline constexpr int kNameTop = 9;
inline constexpr int kNameWidth = 170;
inline constexpr int kNameHeight = 42;

// The plane with everything but the name; its box is left 0.
assets::PlaneBytes BuildTexturePlane();

}  // namespace pictures
