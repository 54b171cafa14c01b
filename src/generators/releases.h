// The restart rule: the card cuts a voice's old sound to the new note's
// start in one frame, so a note may restart a voice only where the old sound
// has all but died away. Where it has not, the note's second half gets a
// written release: volumes falling in even steps to 0 on the row before.
#pragma once

#include <cstdint>
#include <vector>

#include "generators/score.h"

namespace composer {

// Largest old sound at a restart, as a share of full swing at volume 64.
inline constexpr double kQuietAtRestart = 0.025;

// Walks the song in playing order and writes the releases into its
// patterns. A restart that no release can quieten (the old note began on
// the row before) is a score mistake.
void WriteReleases(Song& song, const std::vector<std::vector<std::uint8_t>>& samples);

}  // namespace composer
