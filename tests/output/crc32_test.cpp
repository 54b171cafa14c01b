// Both CRC-32 paths, the native hosts' (16 bytes a step where the processor
// multiplies without carries, zlib's elsewhere) and our portable one (the
// page's), against known CRCs and against zlib itself: at every start
// alignment, in pieces cut anywhere, over lengths that leave a tail of every
// size and take each of the folding's steps.
#include "output/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace {

using CrcFunction = std::uint32_t (*)(std::uint32_t, std::span<const std::uint8_t>);
struct Path {
  const char* name;
  CrcFunction crc;
};
const Path kPaths[] = {{"Crc32", &output::Crc32}, {"PortableCrc32", &output::PortableCrc32}};

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, KnownCrcsAtEveryAlignmentAndCut) {
  struct Known {
    std::string_view text;
    std::uint32_t crc;
  };
  const Known known[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"123456789", 0xCBF43926u},
      {"message digest", 0x20159D7Fu},
      {"abcdefghijklmnopqrstuvwxyz", 0x4C2750BDu},
      {std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32), 0x190A55ADu},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Path& path : kPaths) {
    for (const Known& k : known) {
      SCOPED_TRACE(std::string(path.name) + " over \"" + std::string(k.text) + "\"");
      for (std::size_t offset = 0; offset < 8; ++offset) {
        std::vector<std::uint8_t> shifted(offset + k.text.size());
        std::copy(k.text.begin(), k.text.end(), shifted.begin() + static_cast<std::ptrdiff_t>(offset));
        EXPECT_EQ(path.crc(0, std::span(shifted).subspan(offset)), k.crc) << "from offset " << offset;
      }
      for (std::size_t cut = 0; cut <= k.text.size(); ++cut) {
        const auto bytes = Bytes(k.text);
        EXPECT_EQ(path.crc(path.crc(0, bytes.first(cut)), bytes.subspan(cut)), k.crc) << "cut at " << cut;
      }
    }
  }
}

TEST(Crc32, EqualsZlibOverLongRandomBytes) {
  std::mt19937 random(17);
  std::vector<std::uint8_t> bytes(64768 + 7);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (const std::size_t size : {7u, 8u, 9u, 63u, 64u, 65u, 80u, 127u, 128u, 143u, 255u, 4097u, 64768u}) {
    for (const std::size_t offset : {0u, 3u, 7u}) {
      const auto part = std::span<const std::uint8_t>(bytes).subspan(offset, size);
      const auto zlib = static_cast<std::uint32_t>(crc32_z(0, part.data(), part.size()));
      for (const Path& path : kPaths) EXPECT_EQ(path.crc(0, part), zlib) << path.name << " " << size << "+" << offset;
    }
  }
}

}  // namespace
