// Pages of text chosen by the music position, as the credits and the
// greetings show them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gfx/planes.h"

namespace scenes {

struct PlacedText {
  std::string_view text;
  int row, column;  // top left corner
};

struct TextPage {
  std::span<const PlacedText> texts;
  std::uint16_t last_position;  // shown while the position is at or below it
};

// The first page whose last position the position has not passed, or
// nullptr once it is past the last page.
const TextPage* PageAt(std::span<const TextPage> pages, std::uint16_t position);

void DrawPage(const TextPage& page, gfx::Plane& plane);
// Clears plane[first, first + count), then draws the page.
void RedrawPage(const TextPage& page, gfx::Plane& plane, int first, int count);

}  // namespace scenes
