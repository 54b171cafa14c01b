// The proportional text blitter: copies glyph rectangles from PlaneA.
#pragma once

#include <string_view>

#include "gfx/planes.h"

namespace gfx {

inline constexpr int kSpaceAdvance = 20;

// Draws text (ending with a backslash) with its pen at offset start.
void DrawText(std::string_view text, Plane& destination, int start);

// The pen advance of a text, from the glyph tables.
int TextWidth(std::string_view text);

}  // namespace gfx
