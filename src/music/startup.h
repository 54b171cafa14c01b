// Music start-up and shut-down: the only calls the show makes into the player.
#pragma once

#include <cstdint>
#include <span>

namespace music {

extern std::uint16_t GusPort;

void MusicStart(std::span<const std::uint8_t> module);
void MusicStop();

// The port prompt: asks until a digit 0..6 is pressed, sets GusPort.
void AskGusPort();

}  // namespace music
