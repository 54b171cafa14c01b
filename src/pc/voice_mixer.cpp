#include "pc/voice_mixer.h"

#include <array>

// CORVAXIL_MIX_PORTABLE leaves the lanes out, for a build where size counts
// most (the 64K intro).
#if !defined(CORVAXIL_MIX_PORTABLE) && (defined(__x86_64__) || defined(__i386__))
#define CORVAXIL_X86_LANES 1
#include <immintrin.h>
#endif
#if !defined(CORVAXIL_MIX_PORTABLE) && defined(__wasm_simd128__)
#define CORVAXIL_WASM_LANES 1
#include <wasm_simd128.h>
#endif

namespace pc {
namespace {

constexpr std::uint32_t kFractionBits = 9;
constexpr std::uint32_t kFractionMask = (1u << kFractionBits) - 1;
constexpr std::int16_t kWhole = 1 << kFractionBits;

// The lanes take eight frames a group, from one 16-byte load at the first
// frame's address. With a step of at most 1024 the eighth frame's next byte
// lies at most (511 + 7 * 1024) / 512 + 1 = 15 bytes on, inside the load,
// and the eight fractions from the first's (below 7,680) fit 16-bit lanes.
// Faster voices take the portable loop.
constexpr std::size_t kGroupFrames = 8;
constexpr std::uint32_t kMaxLaneStep = 1024;
static_assert((kFractionMask + (kGroupFrames - 1) * kMaxLaneStep) / kWhole + 1 < kMixReadAhead);

// The run comes by value here and below: a copy of its own, which the
// sums' stores cannot be taken to change, stays in registers.
void MixPortable(VoiceRun run, std::int32_t* left, std::int32_t* right, std::size_t count) {
  std::uint32_t position = run.position;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* bytes = run.memory + (position >> kFractionBits);
    const std::int32_t fraction = position & kFractionMask;
    const std::int32_t here = static_cast<std::int8_t>(bytes[0]);
    const std::int32_t next = static_cast<std::int8_t>(bytes[1]);
    const std::int32_t sample = here * kWhole + (next - here) * fraction;
    left[i] += (sample * run.left.factor) >> run.left.shift;
    right[i] += (sample * run.right.factor) >> run.right.shift;
    position += run.step;
  }
}

// The frames a lane path leaves to the portable loop: all of a fast voice,
// and the last few of a run that fill no group.
std::size_t LaneFrames(const VoiceRun& run, std::size_t count) {
  return run.step <= kMaxLaneStep ? count - count % kGroupFrames : 0;
}

#if CORVAXIL_X86_LANES || CORVAXIL_WASM_LANES
// The group's frames at lane j, in 16-bit lanes: frame j's fraction
// counted from the group's first address, first fraction + j * step.
std::array<std::int16_t, kGroupFrames> LaneSteps(std::uint32_t step) {
  std::array<std::int16_t, kGroupFrames> steps{};
  for (std::size_t j = 0; j < kGroupFrames; ++j) steps[j] = static_cast<std::int16_t>(j * step);
  return steps;
}
#endif

#if CORVAXIL_X86_LANES
// For one group: each frame's (here, next) bytes, picked out of one load by
// a shuffle, as sixteen bytes h0 n0 h1 n1 ..., and each frame's weights
// (512 - fraction, fraction) as 16-bit pairs, frames 0-3 and 4-7: the
// sample is h * (512 - f) + n * f = h * 512 + (n - h) * f, one pair-wise
// multiply and add.
struct GroupBytes {
  __m128i pairs;
  __m128i weights_low;
  __m128i weights_high;
};

__attribute__((target("sse4.1"))) inline GroupBytes LoadGroup(const std::uint8_t* memory, std::uint32_t position,
                                                             __m128i lane_steps) {
  const __m128i offsets = _mm_add_epi16(_mm_set1_epi16(static_cast<std::int16_t>(position & kFractionMask)), lane_steps);
  const __m128i bytes_on = _mm_srli_epi16(offsets, kFractionBits);
  const __m128i picks = _mm_add_epi16(_mm_or_si128(bytes_on, _mm_slli_epi16(bytes_on, 8)), _mm_set1_epi16(0x0100));
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory + (position >> kFractionBits)));
  const __m128i fractions = _mm_and_si128(offsets, _mm_set1_epi16(static_cast<std::int16_t>(kFractionMask)));
  const __m128i rests = _mm_sub_epi16(_mm_set1_epi16(kWhole), fractions);
  return {_mm_shuffle_epi8(loaded, picks), _mm_unpacklo_epi16(rests, fractions), _mm_unpackhi_epi16(rests, fractions)};
}

__attribute__((target("sse4.1"))) inline __m128i Scaled(__m128i samples, __m128i factor, __m128i shift) {
  return _mm_sra_epi32(_mm_mullo_epi32(samples, factor), shift);
}

__attribute__((target("sse4.1"))) void MixSse41(VoiceRun run, std::int32_t* left, std::int32_t* right,
                                                std::size_t count) {
  const auto steps = LaneSteps(run.step);
  const __m128i lane_steps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps.data()));
  const __m128i left_factor = _mm_set1_epi32(run.left.factor);
  const __m128i right_factor = _mm_set1_epi32(run.right.factor);
  const __m128i left_shift = _mm_cvtsi32_si128(run.left.shift);
  const __m128i right_shift = _mm_cvtsi32_si128(run.right.shift);
  const std::uint32_t group_step = static_cast<std::uint32_t>(kGroupFrames) * run.step;
  std::uint32_t position = run.position;
  for (std::size_t i = 0; i < count; i += kGroupFrames, position += group_step) {
    const GroupBytes group = LoadGroup(run.memory, position, lane_steps);
    const __m128i low = _mm_madd_epi16(_mm_cvtepi8_epi16(group.pairs), group.weights_low);
    const __m128i high = _mm_madd_epi16(_mm_cvtepi8_epi16(_mm_srli_si128(group.pairs, 8)), group.weights_high);
    auto* l = reinterpret_cast<__m128i*>(left + i);
    auto* r = reinterpret_cast<__m128i*>(right + i);
    _mm_storeu_si128(l, _mm_add_epi32(_mm_loadu_si128(l), Scaled(low, left_factor, left_shift)));
    _mm_storeu_si128(l + 1, _mm_add_epi32(_mm_loadu_si128(l + 1), Scaled(high, left_factor, left_shift)));
    _mm_storeu_si128(r, _mm_add_epi32(_mm_loadu_si128(r), Scaled(low, right_factor, right_shift)));
    _mm_storeu_si128(r + 1, _mm_add_epi32(_mm_loadu_si128(r + 1), Scaled(high, right_factor, right_shift)));
  }
}

__attribute__((target("avx2"))) inline __m256i Scaled(__m256i samples, __m256i factor, __m128i shift) {
  return _mm256_sra_epi32(_mm256_mullo_epi32(samples, factor), shift);
}

__attribute__((target("avx2"))) void MixAvx2(VoiceRun run, std::int32_t* left, std::int32_t* right,
                                             std::size_t count) {
  const auto steps = LaneSteps(run.step);
  const __m128i lane_steps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps.data()));
  const __m256i left_factor = _mm256_set1_epi32(run.left.factor);
  const __m256i right_factor = _mm256_set1_epi32(run.right.factor);
  const __m128i left_shift = _mm_cvtsi32_si128(run.left.shift);
  const __m128i right_shift = _mm_cvtsi32_si128(run.right.shift);
  const std::uint32_t group_step = static_cast<std::uint32_t>(kGroupFrames) * run.step;
  std::uint32_t position = run.position;
  for (std::size_t i = 0; i < count; i += kGroupFrames, position += group_step) {
    const GroupBytes group = LoadGroup(run.memory, position, lane_steps);
    const __m256i samples = _mm256_madd_epi16(_mm256_cvtepi8_epi16(group.pairs),
                                              _mm256_set_m128i(group.weights_high, group.weights_low));
    auto* l = reinterpret_cast<__m256i*>(left + i);
    auto* r = reinterpret_cast<__m256i*>(right + i);
    _mm256_storeu_si256(l, _mm256_add_epi32(_mm256_loadu_si256(l), Scaled(samples, left_factor, left_shift)));
    _mm256_storeu_si256(r, _mm256_add_epi32(_mm256_loadu_si256(r), Scaled(samples, right_factor, right_shift)));
  }
}
#endif

#if CORVAXIL_WASM_LANES
inline v128_t Scaled(v128_t samples, v128_t factor, std::uint32_t shift) {
  return wasm_i32x4_shr(wasm_i32x4_mul(samples, factor), shift);
}

// As LoadGroup and MixSse41 above, with a swizzle for the shuffle.
void MixWasmSimd(VoiceRun run, std::int32_t* left, std::int32_t* right, std::size_t count) {
  const auto steps = LaneSteps(run.step);
  const v128_t lane_steps = wasm_v128_load(steps.data());
  const v128_t left_factor = wasm_i32x4_splat(run.left.factor);
  const v128_t right_factor = wasm_i32x4_splat(run.right.factor);
  // The shift counts are read afresh each group: taken out of the loop,
  // clang 14 no longer sees one count for all lanes and shifts lane by
  // lane, at twice the time of the whole group.
  const volatile std::uint32_t shifts[2] = {static_cast<std::uint32_t>(run.left.shift),
                                            static_cast<std::uint32_t>(run.right.shift)};
  const std::uint32_t group_step = static_cast<std::uint32_t>(kGroupFrames) * run.step;
  std::uint32_t position = run.position;
  for (std::size_t i = 0; i < count; i += kGroupFrames, position += group_step) {
    const v128_t offsets =
        wasm_i16x8_add(wasm_i16x8_splat(static_cast<std::int16_t>(position & kFractionMask)), lane_steps);
    const v128_t bytes_on = wasm_u16x8_shr(offsets, kFractionBits);
    const v128_t picks =
        wasm_i16x8_add(wasm_v128_or(bytes_on, wasm_i16x8_shl(bytes_on, 8)), wasm_i16x8_splat(0x0100));
    const v128_t pairs = wasm_i8x16_swizzle(wasm_v128_load(run.memory + (position >> kFractionBits)), picks);
    const v128_t fractions = wasm_v128_and(offsets, wasm_i16x8_splat(static_cast<std::int16_t>(kFractionMask)));
    const v128_t rests = wasm_i16x8_sub(wasm_i16x8_splat(kWhole), fractions);
    const v128_t low = wasm_i32x4_dot_i16x8(wasm_i16x8_extend_low_i8x16(pairs),
                                            wasm_i16x8_shuffle(rests, fractions, 0, 8, 1, 9, 2, 10, 3, 11));
    const v128_t high = wasm_i32x4_dot_i16x8(wasm_i16x8_extend_high_i8x16(pairs),
                                             wasm_i16x8_shuffle(rests, fractions, 4, 12, 5, 13, 6, 14, 7, 15));
    const std::uint32_t left_shift = shifts[0];
    const std::uint32_t right_shift = shifts[1];
    std::int32_t* l = left + i;
    std::int32_t* r = right + i;
    wasm_v128_store(l, wasm_i32x4_add(wasm_v128_load(l), Scaled(low, left_factor, left_shift)));
    wasm_v128_store(l + 4, wasm_i32x4_add(wasm_v128_load(l + 4), Scaled(high, left_factor, left_shift)));
    wasm_v128_store(r, wasm_i32x4_add(wasm_v128_load(r), Scaled(low, right_factor, right_shift)));
    wasm_v128_store(r + 4, wasm_i32x4_add(wasm_v128_load(r + 4), Scaled(high, right_factor, right_shift)));
  }
}
#endif

struct Paths {
  std::array<MixPath, 3> list{};
  std::size_t count = 0;
};

Paths FindPaths() {
  Paths paths;
  paths.list[paths.count++] = MixPath::kPortable;
#if CORVAXIL_X86_LANES
  if (__builtin_cpu_supports("sse4.1")) paths.list[paths.count++] = MixPath::kSse41;
  if (__builtin_cpu_supports("avx2")) paths.list[paths.count++] = MixPath::kAvx2;
#endif
#if CORVAXIL_WASM_LANES
  paths.list[paths.count++] = MixPath::kWasmSimd;
#endif
  return paths;
}

const Paths& KnownPaths() {
  static const Paths paths = FindPaths();
  return paths;
}

}  // namespace

std::span<const MixPath> AvailableMixPaths() { return std::span(KnownPaths().list).first(KnownPaths().count); }

MixPath FastestMixPath() { return AvailableMixPaths().back(); }

const char* MixPathName(MixPath path) {
  switch (path) {
    case MixPath::kSse41: return "SSE4.1";
    case MixPath::kAvx2: return "AVX2";
    case MixPath::kWasmSimd: return "WebAssembly SIMD";
    default: return "portable";
  }
}

void MixRun(MixPath path, const VoiceRun& run, std::span<std::int32_t> left, std::span<std::int32_t> right) {
  const std::size_t count = left.size();
  std::size_t laned = path == MixPath::kPortable ? 0 : LaneFrames(run, count);
  switch (laned == 0 ? MixPath::kPortable : path) {
#if CORVAXIL_X86_LANES
    case MixPath::kSse41: MixSse41(run, left.data(), right.data(), laned); break;
    case MixPath::kAvx2: MixAvx2(run, left.data(), right.data(), laned); break;
#endif
#if CORVAXIL_WASM_LANES
    case MixPath::kWasmSimd: MixWasmSimd(run, left.data(), right.data(), laned); break;
#endif
    default: laned = 0; break;
  }
  VoiceRun rest = run;
  rest.position += static_cast<std::uint32_t>(laned) * run.step;
  MixPortable(rest, left.data() + laned, right.data() + laned, count - laned);
}

}  // namespace pc
