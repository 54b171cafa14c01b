// The half-degree sine table and the scaled sine and cosine lookups.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

inline constexpr int kSineEntries = 720;  // half degrees in a turn
extern std::array<std::int16_t, kSineEntries> SineTable;

void BuildSineTable();
void ResetSineTable();  // back to the carried quarter, the rest 0

// The table's entry for an angle in half degrees.
inline std::int16_t SineEntry(std::uint16_t angle) {
  // The doubling is 16-bit, so the angle's top bit is lost on purpose.
  int d = static_cast<std::uint16_t>(angle * 2);
  while (d >= 2 * kSineEntries) d -= 2 * kSineEntries;
  return SineTable[d / 2];
}

inline std::int16_t CosineEntry(std::uint16_t angle) {
  return SineEntry(static_cast<std::uint16_t>(angle + kSineEntries / 4));
}

// floor(r * entry / 32768): r scaled by a sine or cosine looked up before.
inline std::int16_t ScaledBy(std::int16_t r, std::int16_t entry) {
  return static_cast<std::int16_t>((static_cast<std::int32_t>(r) * entry) >> 15);
}

// floor(r * sin(angle) / 32768), angle in half degrees. Inline: the object
// and the tunnel maps make millions of lookups.
inline std::int16_t ScaledSin(std::int16_t r, std::uint16_t angle) { return ScaledBy(r, SineEntry(angle)); }

inline std::int16_t ScaledCos(std::int16_t r, std::uint16_t angle) { return ScaledBy(r, CosineEntry(angle)); }

}  // namespace gfx
