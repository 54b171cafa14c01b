/*
 * Turns 6-bit DAC levels into 8-bit colours and applies them to a frame of palette indices;
 * enlarging works on the indices themselves, so it needs no palette.
 */
#include "picture/dac_levels.h"

namespace picture {

std::array<std::uint32_t, 256> DacToArgb(const pc::DacPalette& dac) {
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Alpha is set to opaque; a full level of 63 becomes 252 | 3 = 255, so white is 0xFFFFFFFF.
    colours[i] = 0xFF000000u | (static_cast<std::uint32_t>(DacTo8Bit(dac[3 * i])) << 16) |
                 (static_cast<std::uint32_t>(DacTo8Bit(dac[3 * i + 1])) << 8) | DacTo8Bit(dac[3 * i + 2]);
  }
  return colours;
}

std::array<std::uint8_t, 768> DacToRgb(const pc::DacPalette& dac) {
  std::array<std::uint8_t, 768> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = DacTo8Bit(dac[i]);
  return rgb;
}

std::vector<std::uint8_t> ScaleNearest(std::span<const std::uint8_t> pixels, int width, int height, int to_width,
                                       int to_height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(to_width) * static_cast<std::size_t>(to_height));
  std::uint8_t* p = out.data();
  for (int y = 0; y < to_height; ++y) {
    // Multiplying before dividing keeps the result below height: from 200 rows to 600, y = 599
    // gives 119800 / 600 = 199. The product must fit an int.
    const std::size_t row = static_cast<std::size_t>(y * height / to_height) * static_cast<std::size_t>(width);
    for (int x = 0; x < to_width; ++x) *p++ = pixels[row + static_cast<std::size_t>(x * width / to_width)];
  }
  return out;
}

std::vector<std::uint8_t> ScreenToRgb(const pc::FrameBuffer& frame, const pc::DacPalette& dac) {
  const auto colours = DacToArgb(dac);
  std::vector<std::uint8_t> rgb(frame.size() * 3);
  std::uint8_t* out = rgb.data();
  for (const std::uint8_t index : frame) {
    // Red, green, then blue; the alpha byte is never shifted down, so it drops out.
    for (const int shift : {16, 8, 0}) *out++ = static_cast<std::uint8_t>(colours[index] >> shift);
  }
  return rgb;
}

}  // namespace picture
