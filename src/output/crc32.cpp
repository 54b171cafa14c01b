#include "output/crc32.h"

#include <array>

#if CORVAXIL_HAS_ZLIB
#include <zlib.h>
#endif
#if CORVAXIL_HAS_ZLIB && defined(__x86_64__)
#define CORVAXIL_FOLDED_CRC 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace output {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// tables[0] is the CRC of each byte alone; tables[k] of that byte followed
// by k zero bytes, so eight bytes fold in with eight lookups. Made at the
// first use: 8 KB of numbers that don't compress would weigh on the 64K
// build, which carries no data it can make.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;
Tables MakeTables() {
  Tables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? kPolynomial ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      const std::uint32_t c = tables[k - 1][n];
      tables[k][n] = (c >> 8) ^ tables[0][c & 0xFFu];
    }
  }
  return tables;
}

const Tables& CrcTables() {
  static const Tables tables = MakeTables();
  return tables;
}

// Four bytes as a little-endian word, whatever the machine's order and
// the bytes' alignment (one load where the machine allows it).
std::uint32_t Little32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t PortableCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const Tables& t = CrcTables();
  std::uint32_t c = ~crc;
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 8; p += 8, left -= 8) {
    const std::uint32_t low = c ^ Little32(p);
    const std::uint32_t high = Little32(p + 4);
    c = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
        t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
  }
  for (; left > 0; ++p, --left) c = t[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
  return ~c;
}

#if CORVAXIL_FOLDED_CRC
namespace {

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__attribute__((target("pclmul"))) __m128i Fold(__m128i block, __m128i constants, __m128i onto) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11)), onto);
}

// Sixteen bytes a step by carry-less multiplication, for 64 bytes or more:
// a 128-bit block n bytes ahead of the rest leaves the CRC its two halves,
// each times x to a power that n sets, reduced by P, leave when added into
// the block n bytes on. Four blocks travel side by side, 64 bytes a step,
// then fold into one; the table finishes its 16 bytes and the tail. The
// constants are those powers for 64 and for 16 bytes on, bit-reflected as
// the CRC's register is.
__attribute__((target("pclmul"))) std::uint32_t FoldedCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const __m128i over64 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
  const __m128i over16 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = Load(p + 16);
  __m128i x2 = Load(p + 32);
  __m128i x3 = Load(p + 48);
  for (p += 64, left -= 64; left >= 64; p += 64, left -= 64) {
    x0 = Fold(x0, over64, Load(p));
    x1 = Fold(x1, over64, Load(p + 16));
    x2 = Fold(x2, over64, Load(p + 32));
    x3 = Fold(x3, over64, Load(p + 48));
  }
  __m128i x = Fold(Fold(Fold(x0, over16, x1), over16, x2), over16, x3);
  for (; left >= 16; p += 16, left -= 16) x = Fold(x, over16, Load(p));
  std::uint8_t block[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block), x);
  // The block stands for the bytes so far from a register of zero.
  return PortableCrc32(PortableCrc32(~0u, block), {p, left});
}

bool CanFold() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_PCLMUL) != 0;
}
const bool kFolds = CanFold();

}  // namespace
#endif

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
#if CORVAXIL_FOLDED_CRC
  if (kFolds && bytes.size() >= 64) return FoldedCrc32(crc, bytes);
#endif
#if CORVAXIL_HAS_ZLIB
  return static_cast<std::uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
#else
  return PortableCrc32(crc, bytes);
#endif
}

}  // namespace output
