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
  std::array<std::int16_t, kFlareCount> field1;
  std::array<std::int16_t, kFlareCount> field2;
  std::array<std::int16_t, kFlareCount> field3;
  std::array<std::int16_t, kFlareCount> field4;
  std::array<std::int16_t, kFlareCount> field5;
};
extern const FlareFields FlareTable;

}  // namespace assets
