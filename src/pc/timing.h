// Clock rates of the emulated PC. Time is counted in PIT input clocks.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint64_t kPitHz = 1193182;

// VGA mode 0x13 timing: a 25.175 MHz dot clock, 800 dots a line, 449 lines
// a frame (70.086 frames a second); the retrace bit is set for the two lines
// of vertical sync.
inline constexpr std::uint64_t kDotHz = 25175000;
inline constexpr std::uint64_t kDotsPerLine = 800;
inline constexpr std::uint64_t kLinesPerFrame = 449;
inline constexpr std::uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
inline constexpr std::uint64_t kRetraceStartDot = 412 * kDotsPerLine;
inline constexpr std::uint64_t kRetraceEndDot = 414 * kDotsPerLine;

// The host's sound output rate.
inline constexpr std::uint64_t kAudioHz = 44100;

// The first PIT clock at or after a dot.
constexpr std::uint64_t DotsToClocks(std::uint64_t dots) {
  return (dots * kPitHz + kDotHz - 1) / kDotHz;
}

// The time of audio frame n, and the number of frames that fall before time t.
constexpr std::uint64_t AudioFrameTime(std::uint64_t n) { return (n * kPitHz + kAudioHz - 1) / kAudioHz; }
constexpr std::uint64_t AudioFramesBefore(std::uint64_t t) { return (t * kAudioHz + kPitHz - 1) / kPitHz; }

}  // namespace pc
