// The card mixer's inner loop: one run of a voice's card frames, short of
// its end, added into the left and right sums. A portable loop, and beside
// it the same arithmetic on 32-bit lanes with a byte shuffle for the
// samples (SSE4.1 or AVX2, chosen when the program starts, or WebAssembly
// SIMD where the page is built with it); every path gives the same sums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc {

// One side's gain, (256 + m) << e in units of 2^-24, kept as the factor
// 256 + m and the shift 25 - e: a sample times the factor fits 32 bits, and
// (sample * factor) >> shift equals (sample * ((256 + m) << e)) >> 25.
struct SideGain {
  std::int32_t factor;
  int shift;
};

// A run of card frames at positions position + i * step (card address << 9
// | 9-bit fraction), none at or past the top of card memory.
struct VoiceRun {
  // Signed 8-bit samples; readable kMixReadAhead bytes from the run's last
  // address.
  const std::uint8_t* memory;
  std::uint32_t position;
  std::uint32_t step;
  SideGain left;
  SideGain right;
};

// How far past a run's last address the lanes load: one 16-byte load a
// group of frames, from the group's first address.
inline constexpr std::size_t kMixReadAhead = 16;

enum class MixPath { kPortable, kSse41, kAvx2, kWasmSimd };

// The paths this build can take on this processor, the portable one first
// and the fastest last.
std::span<const MixPath> AvailableMixPaths();
MixPath FastestMixPath();
const char* MixPathName(MixPath path);

// Adds the run's frames, the sample interpolated on the fraction and scaled
// by each side's gain, to left[i] and right[i] for i below the sums' size.
void MixRun(MixPath path, const VoiceRun& run, std::span<std::int32_t> left, std::span<std::int32_t> right);

}  // namespace pc
