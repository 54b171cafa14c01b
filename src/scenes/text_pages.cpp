#include "scenes/text_pages.h"

#include "gfx/text.h"

namespace scenes {

const TextPage* PageAt(std::span<const TextPage> pages, std::uint16_t position) {
  for (const TextPage& page : pages) {
    if (position <= page.last_position) return &page;
  }
  return nullptr;
}

void DrawPage(const TextPage& page, gfx::Plane& plane) {
  for (const PlacedText& placed : page.texts) gfx::DrawText(placed.text, plane, placed.row * gfx::kWidth + placed.column);
}

}  // namespace scenes
