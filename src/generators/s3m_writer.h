// Lays a song and its rendered samples out as a Scream Tracker 3.20 module.
#pragma once

#include <cstdint>
#include <vector>

#include "generators/score.h"

namespace composer {

// What lies between the samples: silence, unsigned.
inline constexpr std::uint8_t kSilence = 0x80;

// Where each sample starts, from the first one's start: each on a paragraph
// of 16 bytes, in instrument order.
std::vector<std::size_t> SampleOffsets(const std::vector<std::vector<std::uint8_t>>& samples);

// A volume through its channel's fader; a sounding volume stays audible.
int MixedVolume(int volume, double fader);

// `samples` holds one rendered sample per instrument, in instrument order.
std::vector<std::uint8_t> WriteS3m(const Song& song,
                                   const std::vector<std::vector<std::uint8_t>>& samples);

}  // namespace composer
