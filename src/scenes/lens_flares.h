// Lens flares over the last light tunnel run: a glow and eight translucent
// discs, points in space projected in perspective and all moved by one
// offset on a sine path, added onto the finished frame in PlaneC.
#pragma once

#include <array>
#include <cstdint>

namespace scenes {

// Rows 90..179 of the loaded PlaneB, with the glow copied into the top-left.
inline constexpr int kFlareSpriteRows = 90;
extern std::array<std::uint8_t, kFlareSpriteRows * 320> FlareSprite;

extern std::uint16_t FlareAngle;   // half degrees, 0 at start
extern std::int16_t FlareOffsetX;  // 0 at start
extern std::int16_t FlareOffsetY;  // -30 at start
void ResetLensFlares();

// Cuts the sprites out of PlaneB while it holds the picture as loaded.
void BuildFlareSprites();

struct FlarePosition {
  int column;
  int row;
};
// Where flare i lands with the current offsets.
FlarePosition ProjectFlare(int i);

// Adds flare i onto PlaneC, saturating at 255.
void AddFlare(int i);

// Adds all nine flares, then moves the offsets one step along their path.
void DrawLensFlares();

}  // namespace scenes
