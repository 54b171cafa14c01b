/*
 * Blanks all but one channel in a packed module's bytes, and steps player and card together to
 * collect sound. RenderTicks alternates card output with player ticks, placing each tick through
 * FrameOfTick. RenderRows wraps it and watches the published position after each tick to report
 * rows.
 */
#include "solo_render.h"

#include "music/clock.h"
#include "music/startup.h"
#include "pc/timing.h"
#include "support/show_harness.h"

namespace song_bench {
namespace {

constexpr std::uint64_t kTickClocks = 23863;  // the player's timer divisor

}  // namespace

std::vector<std::uint8_t> Solo(std::vector<std::uint8_t> bytes, int keep) {
  const int orders = bytes[0x20] | bytes[0x21] << 8, instruments = bytes[0x22] | bytes[0x23] << 8;
  const int patterns = bytes[0x24] | bytes[0x25] << 8;
  // Two-byte pattern pointers follow the order bytes and instrument pointers: 10 orders and 4
  // instruments put them at 0x60 + 18 = 0x72.
  const std::size_t pointers = 0x60 + static_cast<std::size_t>(orders + 2 * instruments);
  for (int p = 0; p < patterns; ++p) {
    std::size_t at = 16 * static_cast<std::size_t>(bytes[pointers + 2 * p] | bytes[pointers + 2 * p + 1] << 8);
    // The length word counts itself, so the end is taken before `at` steps past it.
    const std::size_t end = at + (bytes[at] | bytes[at + 1] << 8);
    for (at += 2; at < end;) {
      const std::uint8_t what = bytes[at++];
      if (what == 0) continue;
      const bool other = (what & 0x1F) != keep;
      if (what & 0x20) {
        // Overwriting in place keeps the entry's size, so pattern lengths and pointers stay valid.
        if (other) bytes[at] = 0xFF;
        at += 2;
      }
      if (what & 0x40) {
        if (other) bytes[at] = 0;
        at += 1;
      }
      if (what & 0x80) at += 2;
    }
  }
  return bytes;
}

long FrameOfTick(long tick) {
  return static_cast<long>(pc::AudioFramesBefore(static_cast<std::uint64_t>(tick) * kTickClocks));
}

std::vector<std::int16_t> RenderTicks(std::span<const std::uint8_t> module, long ticks,
                                      const std::function<void(long)>& after_tick) {
  testing_support::ShowHarness harness;
  harness.board().keys.push_back('1');
  pc::Gf1& card = harness.machine().gf1;
  music::MusicStart(module);
  std::vector<std::int16_t> stereo;
  std::size_t made = 0;
  for (long tick = 1; tick <= ticks; ++tick) {
    const auto due = static_cast<std::size_t>(FrameOfTick(tick));
    stereo.resize(2 * due);
    // Sound up to the tick comes first, so the tick's changes are heard only from its own frame
    // on.
    card.Render(std::span(stereo).subspan(2 * made, 2 * (due - made)));
    made = due;
    music::PlayerTick();
    if (after_tick) after_tick(tick);
  }
  return stereo;
}

std::vector<std::int16_t> RenderRows(std::span<const std::uint8_t> module, const song_test::Module& song, long ticks,
                                     const std::function<void(long, int, const song_test::Row&)>& on_row) {
  int before = -1, last = -1;
  return RenderTicks(module, ticks, [&](long tick) {
    const int position = music::MusicPosition.load();
    const bool same = position == before && position == last;
    before = position;
    if (same) return;
    last = position;
    // Position 0x0405 splits into entry 2, row 5; the check below also drops the last order entry.
    const int entry = position >> 9, row = position & 0xFF;
    if (row >= 64 || entry + 1 >= static_cast<int>(song.orders.size())) return;
    on_row(tick, position, song.patterns[song.orders[entry]].rows[row]);
  });
}

}  // namespace song_bench
