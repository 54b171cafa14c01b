#include "gfx/text.h"

#include <algorithm>

#include "assets/tables.h"

namespace gfx {
namespace {

constexpr char kEnd = '\\';
constexpr char kSpace = ' ';

// Lower case lies above 0x60; anything else is looked up among the capitals.
// Bytes outside both tables draw nothing instead of reading past them.
const assets::GlyphEntry* GlyphFor(char c) {
  const int code = static_cast<unsigned char>(c);
  const int index = code > 0x60 ? code - 0x61 : 26 + code - 0x41;
  if (index < 0 || index >= static_cast<int>(assets::GlyphTables.size())) return nullptr;
  return &assets::GlyphTables[static_cast<std::size_t>(index)];
}

}  // namespace

void DrawText(std::string_view text, Plane& destination, int start) {
  int pen = start;
  for (char c : text) {
    if (c == kEnd) return;
    if (c == kSpace) {
      pen += kSpaceAdvance;
      continue;
    }
    const assets::GlyphEntry* glyph = GlyphFor(c);
    if (glyph == nullptr) continue;
    const assets::GlyphBand& band = assets::GlyphBandTable[static_cast<std::size_t>(glyph->band)];
    const int width = glyph->right - glyph->left;
    const int height = band.end - band.top;
    for (int r = 0; r < height; ++r) {
      const int from = (band.top + r) * kWidth + glyph->left;
      const int to = pen + (band.drop + r) * kWidth;
      // The pen is a plain offset; bytes that would land outside the plane are dropped.
      const int first = std::max(0, -to);
      const int end = std::min(width, kPlaneSize - to);
      if (first < end) std::copy(PlaneA.begin() + from + first, PlaneA.begin() + from + end, destination.begin() + to + first);
    }
    pen += width;
  }
}

int TextWidth(std::string_view text) {
  int width = 0;
  for (char c : text) {
    if (c == kEnd) break;
    if (c == kSpace) {
      width += kSpaceAdvance;
    } else if (const assets::GlyphEntry* glyph = GlyphFor(c)) {
      width += glyph->right - glyph->left;
    }
  }
  return width;
}

}  // namespace gfx
