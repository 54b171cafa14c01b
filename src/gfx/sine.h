// The half-degree sine table and the scaled sine and cosine lookups.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

inline constexpr int kSineEntries = 720;  // half degrees in a turn
extern std::array<std::int16_t, kSineEntries> SineTable;

void BuildSineTable();
void ResetSineTable();  // back to the carried quarter, the rest 0

// floor(r * sin(angle) / 32768), angle in half degrees.
std::int16_t ScaledSin(std::int16_t r, std::uint16_t angle);
std::int16_t ScaledCos(std::int16_t r, std::uint16_t angle);

}  // namespace gfx
