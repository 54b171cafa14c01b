#include "gfx/sine.h"

#include <algorithm>

#include "assets/tables.h"

namespace gfx {

std::array<std::int16_t, kSineEntries> SineTable;

namespace {
constexpr int kQuarter = 180;
constexpr int kHalf = 360;
constexpr int kDoubledTurn = 2 * kSineEntries;
}  // namespace

void ResetSineTable() {
  SineTable.fill(0);
  std::copy(assets::SineQuarter.begin(), assets::SineQuarter.end(), SineTable.begin());
}

void BuildSineTable() {
  for (int j = 0; j < kQuarter; ++j) SineTable[kQuarter + 1 + j] = SineTable[kQuarter - 1 - j];
  for (int j = 0; j < kHalf; ++j) SineTable[kHalf + j] = static_cast<std::int16_t>(-SineTable[j]);
}

std::int16_t ScaledSin(std::int16_t r, std::uint16_t angle) {
  // The doubling is 16-bit, so the angle's top bit is lost on purpose.
  int d = static_cast<std::uint16_t>(angle * 2);
  while (d >= kDoubledTurn) d -= kDoubledTurn;
  const std::int32_t product = static_cast<std::int32_t>(r) * SineTable[d / 2];
  return static_cast<std::int16_t>(product >> 15);
}

std::int16_t ScaledCos(std::int16_t r, std::uint16_t angle) {
  return ScaledSin(r, static_cast<std::uint16_t>(angle + kQuarter));
}

}  // namespace gfx
