// The WAV file of the show's sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/wav_writer.h"
#include "support/scratch.h"

namespace {

using host_tests::ScratchFolder;

// Goes from the highest byte down, shifting the earlier ones up. The cast to unsigned keeps a char
// of 0x80 or more from spreading its sign over the upper bits.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

TEST(WavWriter, HeaderDescribesSixteenBitStereoAndTheSizesAreFilledIn) {
  ScratchFolder folder;
  output::WavWriter wav(folder / "a.wav");
  ASSERT_TRUE(wav.ok());
  const std::vector<std::int16_t> samples = {1, -1, 0x1234, -0x1234, 32767, -32768};
  // Six samples are 12 bytes, three stereo frames; two appends make the 24 data bytes after a
  // 44-byte header.
  wav.Append(samples);
  wav.Append(samples);
  ASSERT_TRUE(wav.Finish());
  EXPECT_EQ(folder.Names().size(), 1u);  // the temporary file: in place only once committed
  EXPECT_NE(folder.Names().front(), "a.wav");
  ASSERT_TRUE(wav.Commit());
  const std::string bytes = host_tests::ReadFile(folder / "a.wav");
  ASSERT_EQ(bytes.size(), 44u + 24u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out the eight bytes of its tag and itself: 68 - 8 = 60.
  EXPECT_EQ(Le32(bytes, 4), 36u + 24u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(bytes, 20) & 0xFFFF, 1u);       // PCM
  EXPECT_EQ(Le32(bytes, 20) >> 16, 2u);          // stereo
  EXPECT_EQ(Le32(bytes, 24), 44100u);
  EXPECT_EQ(Le32(bytes, 28), 44100u * 4);
  EXPECT_EQ(Le32(bytes, 32), 4u | (16u << 16));  // block align, bits
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(Le32(bytes, 40), 24u);
  // The third sample, 0x1234, starts at 44 + 2 * 2 = 48.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[48]), 0x34);  // little-endian samples
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[49]), 0x12);
  EXPECT_FALSE(output::WavWriter(folder / "missing/a.wav").ok());
}

}  // namespace
