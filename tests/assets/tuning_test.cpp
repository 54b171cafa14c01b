// The song in tune: every note the show plays, through the player's own
// frequency computation at the show's 14 voices, within 5 cents of equal
// temperament at A = 440 Hz. The composer writes each tone sample's period
// (samples in one period of its root) in the sample's file name field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "music/gus.h"
#include "music/loader.h"
#include "music/rows.h"
#include "support/s3m_reader.h"

namespace song_test {
namespace {

constexpr int kShowVoices = 14;
constexpr int kFewestVoices = 14;  // MixRateTable's first entry
constexpr double kToleranceCents = 5;

std::string NoteName(int note) {
  static const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  return std::string(kNames[note & 15]) + std::to_string(note >> 4);
}

// The pitch the card plays for the note on instrument index i, in Hz.
double CardPitch(const Module& m, int note, int i) {
  music::MixRate = music::MixRateTable[kShowVoices - kFewestVoices];
  music::MiddleCRate[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(m.samples[i].c2spd);
  const std::uint16_t control = music::NoteFrequency(static_cast<std::uint8_t>(note), i);
  music::MiddleCRate[static_cast<std::size_t>(i)] = 0;
  return control / 1024.0 * music::MixRate / CycleOf(m.samples[i]);
}

double EqualTemperament(int note) {
  const int semitones = (note >> 4) * 12 + (note & 15) - (4 * 12 + 9);
  return 440 * std::pow(2.0, semitones / 12.0);
}

TEST(SongTuning, EveryPlayedNoteIsWithinFiveCents) {
  const Module& m = CommittedModule();
  std::map<std::pair<int, int>, double> cents;  // (instrument index, note)
  for (const Entry& e : PlayedEntries(m)) {
    if (e.note < 0 || e.instrument < 1 || CycleOf(m.samples[e.instrument - 1]) == 0) continue;
    const int i = e.instrument - 1;
    cents[{i, e.note}] = 1200 * std::log2(CardPitch(m, e.note, i) / EqualTemperament(e.note));
  }
  ASSERT_FALSE(cents.empty());
  std::string table, worst_name;
  double worst = 0;
  for (const auto& [key, c] : cents) {
    const std::string name = std::to_string(key.first + 1) + " " + NoteName(key.second);
    if (std::fabs(c) > kToleranceCents) {
      char line[64];
      std::snprintf(line, sizeof line, "  instrument %2d %s %+6.1f cents\n", key.first + 1, NoteName(key.second).c_str(), c);
      table += line;
    }
    if (std::fabs(c) >= std::fabs(worst)) {
      worst = c;
      worst_name = name;
    }
  }
  std::printf("tuning: %zu (instrument, note) pairs, worst instrument %s at %+.2f cents\n", cents.size(),
              worst_name.c_str(), worst);
  EXPECT_TRUE(table.empty()) << "out of tune (instrument, note, cents):\n" << table;
}

}  // namespace
}  // namespace song_test
