// Our CRC-32 against zlib's, the one the trace format names.
#include "output/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Holds output::Crc32 against zlib's crc32 on pseudo-random bytes, in one call and in two. The
// inner crc32 call with Z_NULL fetches zlib's starting value; ours takes the sum so far as its
// first argument.
std::uint32_t Zlib(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(Crc32, TheCheckValueAndNothing) {
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(output::Crc32(0, check), 0xCBF43926u);
  EXPECT_EQ(output::Crc32(0, {}), 0u);
}

TEST(Crc32, EqualsZlibWholeAndInPieces) {
  // The fixed seed makes a failure repeat with the same bytes.
  std::mt19937 random(17);
  for (const std::size_t size : {1u, 3u, 255u, 256u, 4097u, 64768u}) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::span<const std::uint8_t> all(bytes);
    EXPECT_EQ(output::Crc32(0, all), Zlib(all)) << size;
    // Size 1 cuts at 0, so an empty first piece is covered too.
    const std::size_t cut = size / 3;
    EXPECT_EQ(output::Crc32(output::Crc32(0, all.first(cut)), all.subspan(cut)), Zlib(all)) << size;
  }
}

}  // namespace
