// The whole song through our player and card, as openmpt123 --render and
// xmp -o render it: the carried module, the tick at its 50 Hz and the card's
// output at 44,100 Hz for the song's length, 188.64 s, written nowhere.
// Prints the seconds of sound made and the wall seconds it took, best of
// five runs. Compared with the players by bench/run_figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "assets/assets.h"
#include "music/clock.h"
#include "music/startup.h"
#include "pc/timing.h"
#include "support/show_harness.h"

namespace {

constexpr double kSongSeconds = 188.64;
constexpr std::uint64_t kTickClocks = 23863;  // the player's timer divisor
constexpr std::uint64_t kChunkFrames = 1024;

// One run from the port prompt to the last frame; the seconds it took.
double RenderSong(std::uint64_t frames) {
  testing_support::ShowHarness harness;
  harness.board().keys.push_back('1');
  pc::Gf1& card = harness.machine().gf1;
  std::vector<std::int16_t> chunk(2 * kChunkFrames);
  const auto start = std::chrono::steady_clock::now();
  music::MusicStart(assets::MusicModule());
  std::uint64_t made = 0;
  for (std::uint64_t tick = 1; made < frames; ++tick) {
    const std::uint64_t due = std::min(frames, pc::AudioFramesBefore(tick * kTickClocks));
    while (made < due) {
      const std::uint64_t n = std::min(due - made, kChunkFrames);
      card.Render(std::span(chunk).first(2 * n));
      made += n;
    }
    music::PlayerTick();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const auto frames = static_cast<std::uint64_t>(kSongSeconds * pc::kAudioHz);
  double best = 1e9;
  for (int run = 0; run < 5; ++run) best = std::min(best, RenderSong(frames));
  std::printf("%.2f s of sound in %.4f s\n", static_cast<double>(frames) / pc::kAudioHz, best);
  return 0;
}
