// Indexed PNGs decode to their palette's colours, and a sequence of them
// written on worker threads lands whole, each picture under its own name,
// stopping at the first file that fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "output/png_sequence.h"
#include "output/png_writer.h"
#include "support/png_reader.h"
#include "support/scratch.h"

namespace {

using host_tests::ScratchFolder;

// Every index in turn, shifted by seed, over a palette of 256 different colours.
output::IndexedPicture Picture(int width, int height, unsigned seed) {
  output::IndexedPicture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height)), {}};
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
  std::mt19937 random(seed);
  for (auto& level : picture.palette) level = static_cast<std::uint8_t>(random());
  return picture;
}

std::vector<std::uint8_t> Expected(const output::IndexedPicture& picture) {
  std::vector<std::uint8_t> rgb;
  for (const std::uint8_t index : picture.pixels) {
    for (int c = 0; c < 3; ++c) rgb.push_back(picture.palette[3 * index + static_cast<std::size_t>(c)]);
  }
  return rgb;
}

std::string Name(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%06d.png", n);
  return name;
}

TEST(Png, DecodesToEachPixelsPaletteColour) {
  const std::pair<int, int> sizes[] = {{1, 1}, {37, 5}, {320, 200}, {1600, 1200}};
  for (const auto& [width, height] : sizes) {
    const auto picture = Picture(width, height, static_cast<unsigned>(width));
    const std::vector<std::uint8_t> png = output::EncodePng(picture);
    const auto decoded = host_tests::ReadPngAsRgb(std::string(png.begin(), png.end()));
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_TRUE(decoded.rgb == Expected(picture)) << width << "x" << height;
  }
}

TEST(PngSequence, WritesEveryPictureUnderItsOwnName) {
  ScratchFolder folder;
  constexpr int kCount = 40;
  {
    output::PngSequence sequence(4);
    for (int n = 0; n < kCount; ++n) ASSERT_TRUE(sequence.Add(folder / Name(n), Picture(64, 40, n)));
    ASSERT_TRUE(sequence.Finish());
  }
  ASSERT_EQ(folder.Names().size(), static_cast<std::size_t>(kCount));
  for (int n = 0; n < kCount; ++n) {
    const auto decoded = host_tests::ReadPngAsRgb(host_tests::ReadFile(folder / Name(n)));
    EXPECT_TRUE(decoded.rgb == Expected(Picture(64, 40, n))) << Name(n);
  }
}

TEST(PngSequence, StopsAtTheFirstFileThatFails) {
  ScratchFolder folder;
  output::PngSequence sequence(4);
  for (int n = 0; n < 12; ++n) sequence.Add(n == 5 ? folder / "missing/x.png" : folder / Name(n), Picture(64, 40, n));
  EXPECT_FALSE(sequence.Finish());
  EXPECT_TRUE(sequence.failed());
  EXPECT_EQ(sequence.failed_path(), folder / "missing/x.png");
  EXPECT_FALSE(sequence.problem().empty());
  EXPECT_FALSE(sequence.Add(folder / Name(12), Picture(64, 40, 12)));
  // The five before it, whole, and nothing after it, not even a temporary file.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{Name(0), Name(1), Name(2), Name(3), Name(4)}));
}

}  // namespace
