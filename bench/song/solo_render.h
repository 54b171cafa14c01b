// A module through our player and card on a headless machine, tick by tick,
// as the show plays it: the whole song, or one channel alone.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "support/s3m_reader.h"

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

// As RenderTicks, calling `on_row` once for each row the player reaches
// (`song` is the same module parsed), with the tick that published the row,
// its position and its cells; rows past the song's end are passed over. A
// tick publishes the row the tick before played.
std::vector<std::int16_t> RenderRows(std::span<const std::uint8_t> module, const song_test::Module& song, long ticks,
                                     const std::function<void(long, int, const song_test::Row&)>& on_row);

// The audio frame at which timer tick `tick` runs.
long FrameOfTick(long tick);

}  // namespace song_bench
