/*
 * Expands a stored quarter wave into a full turn; ResetSineTable must run before BuildSineTable.
 */
#include "gfx/sine.h"

#include <algorithm>

#include "assets/tables.h"

namespace gfx {

std::array<std::int16_t, kSineEntries> SineTable;

namespace {
constexpr int kQuarter = 180;
constexpr int kHalf = 360;
}  // namespace

void ResetSineTable() {
  SineTable.fill(0);
  std::copy(assets::SineQuarter.begin(), assets::SineQuarter.end(), SineTable.begin());
}

void BuildSineTable() {
  // The mirror comes first because the negation reads it: entry 181 copies 179, then 541 becomes
  // minus 181.
  for (int j = 0; j < kQuarter; ++j) SineTable[kQuarter + 1 + j] = SineTable[kQuarter - 1 - j];
  for (int j = 0; j < kHalf; ++j) SineTable[kHalf + j] = static_cast<std::int16_t>(-SineTable[j]);
}

}  // namespace gfx
