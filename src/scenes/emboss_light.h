// The emboss light: the tiled texture with the title lettering raised out
// of it, lit by a point light that rises into view and then swings on a
// Lissajous path, with the word "presents" laid on top until it fades.
#pragma once

#include <cstdint>

#include "gfx/planes.h"

namespace scenes {

extern std::int16_t LightX;
extern std::int16_t LightY;
extern std::uint16_t LightPhase;  // half degrees, 80 at start
extern std::uint16_t LightRise;   // pixels below the path, 300 at start
void ResetEmbossLight();

// Lights rows 1..198, columns 1..318 of output from the slopes of height;
// overlay bytes, where not 0, are added on top, capped at 250. The border
// of output is left as it was.
void EmbossLight(const gfx::Plane& height, gfx::Plane& output, std::int16_t light_x, std::int16_t light_y,
                 const gfx::Plane* overlay);

// The first two tiling steps: four copies of the tile in rows and columns
// 0..179. The light tunnel needs no more than that.
void TileTextureSquare();
// Spreads the 90 x 90 tile at rows 90..179, columns 0..89 of PlaneB over
// the whole plane.
void TileTexture();

// The scene's set-up: the text overlay, the tiled texture and the blurred
// height map with the lettering raised.
void SetUpEmbossLight();

void RunEmbossLight();

}  // namespace scenes
