// The playback clock: the tick handler, its state and the three words it
// publishes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "music/gus.h"

namespace music {

// Written by the tick only; the main thread reads them whole and takes
// FrameFlag by an atomic exchange.
extern std::atomic<std::uint16_t> MusicPosition;
extern std::atomic<std::uint16_t> FrameFlag;
extern std::atomic<std::uint16_t> QuitFlag;

inline constexpr std::uint16_t kQuitValue = 0xAAAA;

// The player's state; once the clock runs only PlayerTick writes it.
extern std::uint8_t FrameDivider;
extern std::uint16_t OrderSlot;  // twice the order-list index
extern std::uint8_t Row;
extern std::uint16_t OrdersLeft;  // 0: the song has ended
extern std::uint8_t Tick;
extern std::uint8_t Speed;
extern std::uint8_t PatternDelay;
extern std::uint16_t PatternPos;
extern std::array<std::uint8_t, CardVoices> ChannelCommand;
extern std::array<std::uint8_t, CardVoices> ChannelInfo;

// Only sets the timer divisor; the module's own tempo byte is not read.
inline constexpr std::uint8_t Tempo = 125;
inline constexpr std::uint16_t kFirstOrderSlot = 0xFFFE;
inline constexpr std::uint8_t kRowBeforeFirst = 0x3F;

// Waits, halting between looks, until FrameFlag is non-zero; takes it by an
// exchange with 0 and returns the value taken.
std::uint16_t WaitFrameFlag();

// The timer interrupt handler: 50 times a second once InstallClock has run.
void PlayerTick();
void InstallClock();
void RemoveClock();

void ResetClockState();

}  // namespace music
