// Songs for the player's tests: one instrument, patterns given as the few
// entries they hold.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "s3m_writer.h"

namespace music_testing {

using PlacedEntry = std::pair<int, s3m::Entry>;  // row, entry

inline s3m::Pattern PatternWith(std::initializer_list<PlacedEntry> entries) {
  s3m::Pattern pattern;
  for (const auto& [row, entry] : entries) pattern.rows[static_cast<std::size_t>(row)].push_back(entry);
  return pattern;
}

// A 100-byte sample; looped from its start if asked.
inline s3m::Instrument TestInstrument(bool looped = false) {
  std::vector<std::uint8_t> data(100);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(128 + (i % 20 < 10 ? 60 : -60));
  return {.data = data, .looped = looped};
}

inline std::vector<std::uint8_t> Song(std::uint8_t speed, std::vector<s3m::Pattern> patterns,
                                      std::vector<std::uint8_t> orders, bool looped = false) {
  s3m::Module m;
  m.speed = speed;
  m.orders = std::move(orders);
  m.patterns = std::move(patterns);
  m.instruments = {TestInstrument(looped)};
  return s3m::Write(m);
}

}  // namespace music_testing
