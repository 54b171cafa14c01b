// tune_rates: for each tone instrument of the committed module, the C2Spd
// ('rate' in the score) that keeps every note the song plays on it within
// 4.5 cents of equal temperament through the player's own arithmetic at 14
// voices, and of those the one that also keeps players with exact
// frequencies and with the period table's rounding closest to it. Prints the
// current rate's worst note beside it; run it after adding notes. Then, for
// each two tone instruments that start the same note within a row of each
// other (a part's two voices), how many cents apart the card plays them:
// what sets how fast they beat.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "music/gus.h"
#include "music/loader.h"
#include "music/rows.h"
#include "support/s3m_reader.h"

namespace {

constexpr double kMiddleC = 261.6255653;
constexpr double kWithin = 4.5;

double Cents(double hz, int note) {
  const int semitones = (note >> 4) * 12 + (note & 15) - (4 * 12 + 9);
  return 1200 * std::log2(hz / (440 * std::pow(2.0, semitones / 12.0)));
}

// The worst note's cents at `rate` through the player and the card.
double Worst(const std::set<int>& notes, int rate, int cycle) {
  music::MiddleCRate[0] = static_cast<std::uint16_t>(rate);
  double worst = 0;
  for (int note : notes) {
    const double hz = music::NoteFrequency(static_cast<std::uint8_t>(note), 0) / 1024.0 * music::MixRate / cycle;
    worst = std::max(worst, std::fabs(Cents(hz, note)));
  }
  return worst;
}

// The pitch the card plays for the note on a tone sample, in Hz.
double CardHz(const song_test::Sample& s, int note) {
  music::MiddleCRate[0] = static_cast<std::uint16_t>(s.c2spd);
  return music::NoteFrequency(static_cast<std::uint8_t>(note), 0) / 1024.0 * music::MixRate / song_test::CycleOf(s);
}

// Each pair of tone instruments starting the same note within a row of each
// other, and the cents between them at each such note.
void PrintVoicesTogether(const song_test::Module& m) {
  std::map<std::pair<int, int>, std::map<int, double>> apart;  // (instrument, instrument) -> note -> cents
  for (const auto& pattern : m.patterns) {
    for (std::size_t r = 0; r < pattern.rows.size(); ++r) {
      for (std::size_t q = r; q < std::min(r + 2, pattern.rows.size()); ++q) {
        for (const auto& a : pattern.rows[r]) {
          for (const auto& b : pattern.rows[q]) {
            if (a.note < 0 || a.note != b.note || a.instrument == b.instrument || a.instrument < 1 || b.instrument < 1) continue;
            const auto& sa = m.samples[static_cast<std::size_t>(a.instrument - 1)];
            const auto& sb = m.samples[static_cast<std::size_t>(b.instrument - 1)];
            if (song_test::CycleOf(sa) == 0 || song_test::CycleOf(sb) == 0) continue;
            const auto key = std::minmax(a.instrument, b.instrument);
            const int low = key.first == a.instrument ? a.instrument : b.instrument;
            const auto& first = low == a.instrument ? sa : sb;
            const auto& second = low == a.instrument ? sb : sa;
            apart[key][a.note] = 1200 * std::log2(CardHz(second, a.note) / CardHz(first, a.note));
          }
        }
      }
    }
  }
  static const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  for (const auto& [pair, notes] : apart) {
    std::printf("instruments %2d and %2d together, cents apart:", pair.first, pair.second);
    for (const auto& [note, cents] : notes) std::printf(" %s%d %+.1f", kNames[note & 15], note >> 4, cents);
    std::printf("\n");
  }
}

// The period table's own rounding for the semitone, in cents.
double TableCents(int note) {
  const int i = 4 * 12 + (note & 15);
  return 1200 * std::log2(music::PeriodTable[48] * std::pow(2.0, -(note & 15) / 12.0) / music::PeriodTable[static_cast<std::size_t>(i)]);
}

}  // namespace

int main() {
  const song_test::Module& m = song_test::CommittedModule();
  music::MixRate = music::MixRateTable[0];
  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    const int cycle = song_test::CycleOf(m.samples[i]);
    if (cycle == 0) continue;
    std::set<int> notes;
    for (const auto& e : song_test::PlayedEntries(m)) {
      if (e.note >= 0 && e.instrument == static_cast<int>(i) + 1) notes.insert(e.note);
    }
    if (notes.empty()) continue;
    double low = 0, high = 0;
    for (int note : notes) {
      low = std::min(low, TableCents(note));
      high = std::max(high, TableCents(note));
    }
    const double nominal = cycle * kMiddleC;
    int best = 0;
    double best_peers = 1e9, best_ours = 0;
    for (int rate = static_cast<int>(nominal * 0.98); rate <= std::min(65535, static_cast<int>(nominal * 1.02)); ++rate) {
      const double ours = Worst(notes, rate, cycle);
      if (ours > kWithin) continue;
      const double offset = 1200 * std::log2(rate / nominal);
      const double peers = std::max({std::fabs(offset), std::fabs(offset + low), std::fabs(offset + high)});
      if (peers < best_peers) {
        best = rate;
        best_peers = peers;
        best_ours = ours;
      }
    }
    const int current = static_cast<int>(m.samples[i].c2spd);
    std::printf("instrument %2zu, cycle %3d, %2zu notes: rate %5d, worst %.2f cents; ", i + 1, cycle, notes.size(), current,
                Worst(notes, current, cycle));
    if (best == 0) {
      std::printf("no rate within %.1f cents: try a longer cycle\n", kWithin);
    } else {
      std::printf("best %5d, worst %.2f cents, other players within %.1f cents\n", best, best_ours, best_peers);
    }
  }
  PrintVoicesTogether(m);
  music::MiddleCRate.fill(0);
  return 0;
}
