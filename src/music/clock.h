// The playback clock: the tick handler and the three words it publishes.
#pragma once

#include <atomic>
#include <cstdint>

namespace music {

// Written by the tick only; the main thread reads them whole and takes
// FrameFlag by an atomic exchange.
extern std::atomic<std::uint16_t> MusicPosition;
extern std::atomic<std::uint16_t> FrameFlag;
extern std::atomic<std::uint16_t> QuitFlag;

inline constexpr std::uint16_t kQuitValue = 0xAAAA;

// Waits, halting between looks, until FrameFlag is non-zero; takes it by an
// exchange with 0 and returns the value taken.
std::uint16_t WaitFrameFlag();

}  // namespace music
