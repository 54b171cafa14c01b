/*
 * Renders the song in small chunks and times it on a steady clock. Each pass of the loop makes the
 * frames due before a tick, hands them to the sink, then runs the tick. The harness is built
 * before the clock starts; the music start-up and the sink's work are timed.
 */
#include "song_timing.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "assets/assets.h"
#include "music/clock.h"
#include "music/startup.h"
#include "pc/timing.h"
#include "support/show_harness.h"

namespace song_bench {
namespace {

constexpr std::uint64_t kTickClocks = 23863;  // the player's timer divisor
constexpr std::uint64_t kChunkFrames = 1024;

}  // namespace

std::uint64_t SongFrames() { return static_cast<std::uint64_t>(kSongSeconds * pc::kAudioHz); }

double RenderSong(const std::function<void(std::span<const std::int16_t>)>& sink) {
  const std::uint64_t frames = SongFrames();
  testing_support::ShowHarness harness;
  harness.board().keys.push_back('1');
  pc::Gf1& card = harness.machine().gf1;
  std::vector<std::int16_t> chunk(2 * kChunkFrames);
  const auto start = std::chrono::steady_clock::now();
  music::MusicStart(assets::MusicModule());
  std::uint64_t made = 0;
  for (std::uint64_t tick = 1; made < frames; ++tick) {
    // Capping at the total cuts the last tick short; 2500 frames due go out as 1024, 1024 and 452.
    const std::uint64_t due = std::min(frames, pc::AudioFramesBefore(tick * kTickClocks));
    while (made < due) {
      const std::uint64_t n = std::min(due - made, kChunkFrames);
      const std::span<std::int16_t> out = std::span(chunk).first(2 * n);
      card.Render(out);
      if (sink) sink(out);
      made += n;
    }
    music::PlayerTick();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace song_bench
