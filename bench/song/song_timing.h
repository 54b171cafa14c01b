// The whole song through our player and card, timed: the carried module,
// the tick at its 50 Hz and the card's output at 44,100 Hz for the song's
// length, 188.64 s, as openmpt123 --render and xmp -o render it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace song_bench {

inline constexpr double kSongSeconds = 188.64;

// The song's frames at the output rate.
std::uint64_t SongFrames();

// One run from the port prompt to the song's last frame, each chunk of the
// card's stereo frames handed to `sink` (if given); the wall seconds it took.
double RenderSong(const std::function<void(std::span<const std::int16_t>)>& sink = {});

}  // namespace song_bench
