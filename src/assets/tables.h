// Tables carried with the program as given: the quarter sine wave, the glyph
// tables of the proportional font and the lens-flare table.
#pragma once

#include <array>
#include <cstdint>

namespace assets {

// Integer part of 32768 * sin(k * 0.5 deg), k = 0..180 (two entries adjusted).
extern const std::array<std::int16_t, 181> SineQuarter;

struct GlyphBand {
  std::int16_t top;
  std::int16_t end;  // exclusive
  std::int16_t drop;
  std::int16_t spare;
};
extern const std::array<GlyphBand, 7> GlyphBandTable;

struct GlyphEntry {
  std::int16_t left;
  std::int16_t right;  // exclusive
  std::int16_t band;
};
// The two tables lie back to back: 26 lower-case entries, then 26 capitals.
extern const std::array<GlyphEntry, 52> GlyphTables;
inline const GlyphEntry* const LowerGlyphTable = GlyphTables.data();
inline const GlyphEntry* const UpperGlyphTable = GlyphTables.data() + 26;

// Nine flares, stored field by field: five arrays of nine words.
inline constexpr int kFlareCount = 9;
struct FlareFields {
  std::array<std::int16_t, kFlareCount> x;              // position, before the path's offset
  std::array<std::int16_t, kFlareCount> y;
  std::array<std::int16_t, kFlareCount> z;              // depth, for the projection
  std::array<std::int16_t, kFlareCount> sprite_column;  // of the flare's block in the sprite sheet
  std::array<std::int16_t, kFlareCount> size;           // the block's width, in pixels
};
extern const FlareFields FlareTable;

}  // namespace assets
