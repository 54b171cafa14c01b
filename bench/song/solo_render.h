// A module through our player and card on a headless machine, tick by tick,
// as the show plays it: the whole song, or one channel alone.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace song_bench {

// The module with every channel but `keep` silent: their notes become
// entries the player passes over, their volumes 0; commands stay, so the
// song keeps its flow.
std::vector<std::uint8_t> Solo(std::vector<std::uint8_t> bytes, int keep);

// Plays `ticks` timer ticks of the module from the player's start and
// returns the card's stereo frames at 44,100 Hz. `after_tick` (if given) is
// called with each tick's number once the tick has run; the frames before
// tick t's are AudioFramesBefore(t * divisor).
std::vector<std::int16_t> RenderTicks(std::span<const std::uint8_t> module, long ticks,
                                      const std::function<void(long)>& after_tick = {});

// The audio frame at which timer tick `tick` runs.
long FrameOfTick(long tick);

}  // namespace song_bench
