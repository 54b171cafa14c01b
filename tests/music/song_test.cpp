// The song timings the scenes wait for, on the headless host ticked by the
// emulated timer from installation on: first with a module built in the
// song's shape, then with the carried song itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "assets/assets.h"
#include "music/clock.h"
#include "player_rig.h"
#include "song_builder.h"

namespace {

using music_testing::PatternWith;
using music_testing::PlayerRig;
using Span = std::pair<int, int>;

constexpr int kTicks = 9500;

struct Playback {
  std::map<std::uint16_t, Span> shown;  // each position's first and last tick
  int saturated = 0;
  int peak = 0;
};

Playback PlayOnTheHost(std::vector<std::uint8_t> module) {
  Playback result;
  PlayerRig rig(std::move(module));
  rig.board().on_sound = [&](std::span<const std::int16_t> samples) {
    for (std::int16_t s : samples) {
      result.peak = std::max(result.peak, std::abs(int{s}));
      result.saturated += s == 32767 || s == -32768;
    }
  };
  rig.Start();
  pc::Machine& machine = rig.board().machine();
  std::uint64_t seen = 0;
  while (machine.ticks() < kTicks) {
    pc::Halt();
    if (machine.ticks() == seen) continue;
    seen = machine.ticks();
    const int tick = static_cast<int>(seen);
    auto [it, fresh] = result.shown.try_emplace(music::MusicPosition.load(), tick, tick);
    it->second.second = tick;
  }
  return result;
}

// Speed 6; SE9 on rows 7 and 15 of entry 0; a break on row 17 of entry 14;
// 25 entries and the end marker.
void ExpectTheSongsTimings(Playback& song) {
  auto& shown = song.shown;
  EXPECT_EQ(shown[0xFE3F], Span(1, 6));
  EXPECT_EQ(shown[0x0000].first, 7);
  EXPECT_EQ(shown[0x0007], Span(49, 108));
  EXPECT_EQ(shown[0x000F], Span(151, 210));
  for (int entry = 1; entry <= 14; ++entry) {
    EXPECT_EQ(shown[static_cast<std::uint16_t>(entry * 0x200)].first, 499 + 384 * (entry - 1)) << entry;
  }
  EXPECT_EQ(shown[0x1C10], Span(5587, 5592));
  EXPECT_EQ(shown[0x1EFF], Span(5593, 5598));
  for (int entry = 15; entry <= 24; ++entry) {
    EXPECT_EQ(shown[static_cast<std::uint16_t>(entry * 0x200)].first, 5599 + 384 * (entry - 15)) << entry;
  }
  EXPECT_EQ(shown[0x3200], Span(9439, kTicks)) << "the song ends and stays";
}

TEST(SongTimings, AModuleInTheSongsShapeKeepsThem) {
  const s3m::Entry delay{.channel = 3, .command = s3m::kSpecial, .info = 0xE9};
  const s3m::Entry brk{.channel = 5, .command = s3m::kBreak};
  std::vector<std::uint8_t> orders = {0};
  for (int entry = 1; entry < 25; ++entry) orders.push_back(entry == 14 ? 2 : 1);
  orders.push_back(255);
  Playback song = PlayOnTheHost(music_testing::Song(
      6, {PatternWith({{0, {.note = 0x40}}, {7, delay}, {15, delay}}), PatternWith({{0, {.channel = 1, .note = 0x50}}}),
          PatternWith({{17, brk}})},
      orders, true));
  ExpectTheSongsTimings(song);
}

TEST(CarriedSong, KeepsItsTimingsAndNeverSaturates) {
  const auto& module = assets::MusicModule();
  Playback song = PlayOnTheHost(std::vector<std::uint8_t>(module.begin(), module.end()));
  ExpectTheSongsTimings(song);
  EXPECT_EQ(song.saturated, 0);
  std::printf("song peak: %d of 32767\n", song.peak);
}

}  // namespace
