// The committed module run through the player's tick and row rules: no
// effects but pattern break and pattern delay, one volume per entry, 64 for
// a note without one. The show's timing rests on the positions this gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "music/gus.h"
#include "music/loader.h"
#include "music/rows.h"
#include "pc/timing.h"
#include "support/s3m_reader.h"

namespace song_test {
namespace {

constexpr int kChannels = 10;
constexpr int kNoInstrument = -1;

struct Voice {
  int instrument = kNoInstrument;  // index from 0
  int volume = 0;
  int note = 0;
  long started = 0;  // the tick its note came on
};

class PlayerModel {
 public:
  explicit PlayerModel(const Module& m)
      : m_(m), ordersLeft_(static_cast<int>(m.orders.size())), speed_(m.speed) {}

  // One timer tick; returns the position it publishes.
  std::uint16_t Tick() {
    std::uint16_t position = static_cast<std::uint16_t>((orderSlot_ << 8) + row_);
    if (ordersLeft_ == 0) return position;
    ++ticks_;
    if (++tick_ >= speed_) {
      tick_ = 0;
      if (delay_ > 0) {
        --delay_;
        return position;
      }
      row_ = (row_ + 1) & 0xFF;
      if (row_ == 64) {
        row_ = 0;
        NextEntry();
        if (ordersLeft_ == 0) return position;
      }
      PlayRow();
    }
    return position;
  }

  bool Ended() const { return ordersLeft_ == 0; }
  const std::array<Voice, kChannels>& Voices() const { return voices_; }
  // Called with the entry just left, before the next one plays a row.
  std::function<void(int)> onEntryEnd;
  // Called whenever a voice starts or changes volume: entry, instrument
  // index, volume.
  std::function<void(int, int, int)> onLevel;
  // Called when a note restarts a voice, or a volume alone changes a
  // sounding one, before it does: the channel, the voice as it was, the new
  // volume (-1 for a restart), the tick, the entry and the row.
  std::function<void(int, const Voice&, int, long, int, int)> onChange;

 private:
  void NextEntry() {
    if (onEntryEnd) onEntryEnd(orderSlot_ / 2);
    orderSlot_ = (orderSlot_ + 2) & 0xFFFF;
    --ordersLeft_;
    dataRow_ = 0;
  }

  void PlayRow() {
    const Pattern& pattern = m_.patterns.at(m_.orders.at(orderSlot_ / 2));
    const Row& row = pattern.rows.at(dataRow_++);
    std::map<int, Entry> commands;
    for (const Entry& e : row) {
      if (e.note > 0xE0) continue;  // note off and the like: the entry is passed over
      if (e.command) commands[e.channel] = e;
      if (e.channel >= kChannels) continue;
      Voice& v = voices_[e.channel];
      bool note = e.note >= 0 && e.instrument != 0xFF;
      const bool volume = e.volume >= 0 && e.volume != 0xFF;
      if (onChange && v.instrument != kNoInstrument && (note || volume)) {
        onChange(e.channel, v, note ? -1 : e.volume, ticks_, orderSlot_ / 2, dataRow_ - 1);
      }
      if (volume) {
        v.volume = e.volume;
      } else if (note) {
        v.volume = 64;
      }
      if (note) {
        v.instrument = e.instrument - 1;
        v.note = e.note;
        v.started = ticks_;
      }
      if (onLevel && v.instrument != kNoInstrument) onLevel(orderSlot_ / 2, v.instrument, v.volume);
    }
    for (const auto& [channel, e] : commands) {
      if (channel >= kChannels) continue;
      if (e.command == 3) {
        NextEntry();
        row_ = 0xFF;
      } else if (e.command == 19 && (e.info >> 4) == 0xE) {
        delay_ = e.info & 15;
      }
    }
  }

  const Module& m_;
  int orderSlot_ = 0xFFFE;
  int row_ = 0x3F;
  int ordersLeft_;
  int speed_;
  int tick_ = 0;
  int delay_ = 0;
  int dataRow_ = 0;
  long ticks_ = 0;
  std::array<Voice, kChannels> voices_{};
};

// Tick number (from 1) -> published position, until the song has ended.
std::vector<std::uint16_t> Positions() {
  PlayerModel player(CommittedModule());
  std::vector<std::uint16_t> positions{0};
  while (!player.Ended() || positions.size() < 9500) positions.push_back(player.Tick());
  return positions;
}

// First and last tick on which `position` is published.
std::pair<int, int> Shown(const std::vector<std::uint16_t>& positions, std::uint16_t position) {
  int first = -1, last = -1;
  for (std::size_t t = 1; t < positions.size(); ++t) {
    if (positions[t] == position) {
      if (first < 0) first = static_cast<int>(t);
      last = static_cast<int>(t);
    }
  }
  return {first, last};
}

TEST(SongTimings, PositionsThroughTheShow) {
  auto positions = Positions();
  using Span = std::pair<int, int>;
  EXPECT_EQ(Shown(positions, 0xFE3F), (Span{1, 6}));
  EXPECT_EQ(Shown(positions, 0x0000).first, 7);
  EXPECT_EQ(Shown(positions, 0x0007), (Span{49, 108}));  // held by SE9
  EXPECT_EQ(Shown(positions, 0x000F), (Span{151, 210}));
  for (int entry = 1; entry <= 13; ++entry) {
    EXPECT_EQ(Shown(positions, static_cast<std::uint16_t>(entry * 2 << 8)).first, 499 + 384 * (entry - 1))
        << "entry " << entry;
  }
  EXPECT_EQ(Shown(positions, 0x1C10), (Span{5587, 5592}));
  EXPECT_EQ(Shown(positions, 0x1C11).first, -1);  // the break row is never shown
  EXPECT_EQ(Shown(positions, 0x1EFF), (Span{5593, 5598}));
  for (int entry = 15; entry <= 24; ++entry) {
    EXPECT_EQ(Shown(positions, static_cast<std::uint16_t>(entry * 2 << 8)).first, 5599 + 384 * (entry - 15))
        << "entry " << entry;
  }
  auto end = Shown(positions, 0x3200);
  EXPECT_EQ(end.first, 9439);  // 188.8 s
  EXPECT_EQ(end.second, static_cast<int>(positions.size()) - 1);
}

// A looped sample sounds until a note or a volume stops it, so every part
// must silence its looped voices before the next entry begins; otherwise
// they drone on under whatever follows, and past the song's end.
TEST(SongVoices, NoLoopedSoundRingsIntoTheNextEntry) {
  const Module& m = CommittedModule();
  PlayerModel player(m);
  std::vector<std::string> ringing;
  player.onEntryEnd = [&](int entry) {
    for (int c = 0; c < kChannels; ++c) {
      const Voice& v = player.Voices()[c];
      if (v.instrument != kNoInstrument && m.samples[v.instrument].looped && v.volume > 0) {
        ringing.push_back("entry " + std::to_string(entry) + " channel " + std::to_string(c));
      }
    }
  };
  while (!player.Ended()) player.Tick();
  EXPECT_TRUE(ringing.empty()) << ringing.front() << " and " << ringing.size() - 1 << " more";
}

// Every instrument plays during the show (entries 0 to 18) and at some
// point at a volume that stands out of the mix.
TEST(SongVoices, EveryInstrumentIsHeardInTheShow) {
  const Module& m = CommittedModule();
  PlayerModel player(m);
  std::map<int, int> loudest;
  player.onLevel = [&](int entry, int instrument, int volume) {
    if (entry <= 18) loudest[instrument] = std::max(loudest[instrument], volume);
  };
  while (!player.Ended()) player.Tick();
  for (int i = 0; i < static_cast<int>(m.samples.size()); ++i) {
    EXPECT_GE(loudest[i], 16) << "instrument " << i + 1;
  }
}

// The old sample's largest swing, as a share of full swing, about the card's
// position in it at `tick` (through the player's own pitch at 14 voices).
class Swings {
 public:
  explicit Swings(const Module& m) : m_(m) {
    music::MixRate = music::MixRateTable[0];
    for (std::size_t i = 0; i < m.samples.size(); ++i) music::MiddleCRate[i] = static_cast<std::uint16_t>(m.samples[i].c2spd);
  }
  ~Swings() { music::MiddleCRate.fill(0); }

  // The swing there, and the largest change from one output frame to the
  // next that the sound made by itself in the 10 ms before.
  struct Here {
    double swing = 0;
    double steepest = 0;
  };

  Here At(const Voice& v, long tick) const {
    constexpr double kFramesPerTick = 23863.0 * pc::kAudioHz / pc::kPitHz;
    constexpr long kReach = 4;  // bytes either side, for the card's interpolation
    const Sample& s = m_.samples[v.instrument];
    const double step = music::NoteFrequency(static_cast<std::uint8_t>(v.note), v.instrument) / 1024.0;
    const long at = std::lround(static_cast<double>(tick - v.started) * kFramesPerTick * step);
    auto byte = [&](long p) -> int {
      if (p >= s.length) {
        if (!s.looped) return 128;
        p = s.loopBegin + (p - s.loopBegin) % (s.loopEnd - s.loopBegin);
      }
      return p < 0 ? 128 : s.data[static_cast<std::size_t>(p)];
    };
    int swing = 0, change = 0;
    for (long p = at - kReach; p <= at + kReach; ++p) {
      if (p >= s.length && !s.looped) break;
      swing = std::max(swing, std::abs(byte(p) - 128));
    }
    // Over the 10 ms before, as restart_steps measures it.
    const long before = std::lround(pc::kAudioHz / 100.0 * step);
    for (long p = std::max(0L, at - before); p <= at && (p < s.length || s.looped); ++p) {
      change = std::max(change, std::abs(byte(p + 1) - byte(p)));
    }
    return {swing / 128.0, change / 128.0 * std::min(1.0, step)};
  }

 private:
  const Module& m_;
};

std::string Where(int entry, int row, int channel) {
  return "entry " + std::to_string(entry) + " row " + std::to_string(row) + " channel " + std::to_string(channel);
}

// The card cuts a voice's old sound to the new note's start in one frame,
// so a note may restart a voice only where the old sound has all but died
// away: a one-shot that has ended or decayed, or a voice the composer has
// brought to volume 0 before. At each restart the old sample's swing there
// times its volume stays under 1/40 of full swing at volume 64; the card's
// volume law is below the straight line, so the sound is quieter still.
TEST(SongVoices, EveryRestartFindsItsVoiceNearSilence) {
  constexpr double kQuiet = 0.025;
  const Module& m = CommittedModule();
  const Swings swings(m);
  PlayerModel player(m);
  std::vector<std::string> loud;
  double loudest = 0;
  player.onChange = [&](int channel, const Voice& v, int volume, long tick, int entry, int row) {
    if (volume >= 0) return;
    const double level = swings.At(v, tick).swing * v.volume / 64.0;
    loudest = std::max(loudest, level);
    if (level > kQuiet) loud.push_back(Where(entry, row, channel) + ": " + std::to_string(level));
  };
  while (!player.Ended()) player.Tick();
  std::printf("loudest old sound at a restart: %.4f of full swing\n", loudest);
  EXPECT_TRUE(loud.empty()) << loud.size() << " restarts cut a sounding voice, first " << loud.front();
}

// The card takes a new volume in one frame too, so the written releases and
// fades fall in steps: no volume change on a sounding tone moves it by more
// than 1/8 of full swing at volume 64 beyond the largest change the sound
// made from one frame to the next by itself in the 10 ms before (a bright
// wave's own edges are as steep as a cut; a smooth one's are not). The swing
// is the peak about the position, so the card's steps are smaller still.
TEST(SongVoices, VolumeChangesOfASoundingToneAreSmallSteps) {
  constexpr double kSmall = 1.0 / 8;
  const Module& m = CommittedModule();
  const Swings swings(m);
  PlayerModel player(m);
  std::vector<std::string> large;
  double largest = 0;
  player.onChange = [&](int channel, const Voice& v, int volume, long tick, int entry, int row) {
    if (volume < 0 || CycleOf(m.samples[v.instrument]) == 0) return;
    const Swings::Here here = swings.At(v, tick);
    const double step = here.swing * std::abs(std::min(volume, 64) - v.volume) / 64.0;
    const double excess = step - here.steepest * v.volume / 64.0;
    largest = std::max(largest, excess);
    if (excess > kSmall) large.push_back(Where(entry, row, channel) + ": " + std::to_string(excess));
  };
  while (!player.Ended()) player.Tick();
  std::printf("largest volume step of a sounding tone beyond its own: %.4f of full swing\n", largest);
  EXPECT_TRUE(large.empty()) << large.size() << " volume changes jump, first " << large.front();
}

}  // namespace
}  // namespace song_test
