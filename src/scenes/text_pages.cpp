/*
 * Finds the text page for a song position and draws its texts into a plane.
 */
#include "scenes/text_pages.h"

#include <algorithm>

#include "gfx/text.h"

namespace scenes {

// Null past the last page or for an empty list.
const TextPage* PageAt(std::span<const TextPage> pages, std::uint16_t position) {
  for (const TextPage& page : pages) {
    if (position <= page.last_position) return &page;
  }
  return nullptr;
}

void DrawPage(const TextPage& page, gfx::Plane& plane) {
  for (const PlacedText& placed : page.texts) gfx::DrawText(placed.text, plane, placed.row * gfx::kWidth + placed.column);
}

// Only the given range is cleared, so it must cover the texts, or old letters stay under the new
// ones.
void RedrawPage(const TextPage& page, gfx::Plane& plane, int first, int count) {
  std::fill_n(plane.begin() + first, count, std::uint8_t{0});
  DrawPage(page, plane);
}

}  // namespace scenes
