// Music start-up and shut-down: the only calls the show makes into the player.
#pragma once

#include <cstdint>
#include <span>

#include "music/gus.h"

namespace music {

// Asks for the card's port, sets the card up, uploads the module and starts
// the clock; returns with the music playing.
void MusicStart(std::span<const std::uint8_t> module);
// Removes the clock and resets the card: timer, speaker and card are back
// in their ordinary state.
void MusicStop();

// The port prompt: asks until a digit 0..6 is pressed, sets GusPort (gus.h).
void AskGusPort();

// Puts every part of the player back to its start values.
void ResetMusicState();

}  // namespace music
