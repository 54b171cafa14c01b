// The DAC's 6-bit levels as the 8-bit channel values every picture uses, and
// the screen seen through the DAC, as colours or RGB, and enlarged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/board.h"
#include "pc/vga.h"

namespace picture {

inline std::uint8_t DacTo8Bit(std::uint8_t level) {
  return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

// The 256 colours of the DAC as 0xAARRGGBB.
std::array<std::uint32_t, 256> DacToArgb(const pc::DacPalette& dac);

// The same as 8-bit RGB triples, a picture's palette.
std::array<std::uint8_t, 768> DacToRgb(const pc::DacPalette& dac);

// The screen as packed RGB, 320x200.
std::vector<std::uint8_t> ScreenToRgb(const pc::FrameBuffer& frame, const pc::DacPalette& dac);

// A picture of one byte a pixel (the screen's palette indices) enlarged
// with nearest neighbour.
std::vector<std::uint8_t> ScaleNearest(std::span<const std::uint8_t> pixels, int width, int height, int to_width,
                                       int to_height);

}  // namespace picture
