// The half-degree sine table and the scaled sine and cosine lookups.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

inline constexpr int kSineEntries = 720;  // half degrees in a turn
extern std::array<std::int16_t, kSineEntries> SineTable;

void BuildSineTable();
void ResetSineTable();  // back to the carried quarter, the rest 0

// floor(r * sin(angle) / 32768), angle in half degrees. Inline: the object
// and the tunnel maps make millions of lookups.
inline std::int16_t ScaledSin(std::int16_t r, std::uint16_t angle) {
  // The doubling is 16-bit, so the angle's top bit is lost on purpose.
  int d = static_cast<std::uint16_t>(angle * 2);
  while (d >= 2 * kSineEntries) d -= 2 * kSineEntries;
  const std::int32_t product = static_cast<std::int32_t>(r) * SineTable[d / 2];
  return static_cast<std::int16_t>(product >> 15);
}

inline std::int16_t ScaledCos(std::int16_t r, std::uint16_t angle) {
  return ScaledSin(r, static_cast<std::uint16_t>(angle + kSineEntries / 4));
}

}  // namespace gfx
