// Pictures of the screen: the 320x200 frame buffer seen through the DAC,
// as RGB, enlarged, or written as PNG files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "output/dac_levels.h"
#include "pc/board.h"
#include "pc/vga.h"

namespace output {

// The 256 colours of the DAC as 0xAARRGGBB.
std::array<std::uint32_t, 256> DacToArgb(const pc::DacPalette& dac);

// The screen as packed RGB, 320x200.
std::vector<std::uint8_t> ScreenToRgb(const pc::FrameBuffer& frame, const pc::DacPalette& dac);

// Packed RGB enlarged with nearest neighbour.
std::vector<std::uint8_t> ScaleNearest(const std::vector<std::uint8_t>& rgb, int width, int height, int to_width,
                                       int to_height);

// Writes the picture as a PNG file; if it can't, false, and problem (if
// given) says why.
bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height,
              std::string* problem = nullptr);

}  // namespace output
