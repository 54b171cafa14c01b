// PNG files of the screen: the 320x200 frame buffer seen through the DAC.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/board.h"
#include "pc/vga.h"

namespace host {

// The 6-bit DAC level as an 8-bit channel value.
inline std::uint8_t DacTo8Bit(std::uint8_t level) {
  return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

// The screen as packed RGB, 320x200.
std::vector<std::uint8_t> ScreenToRgb(const pc::FrameBuffer& frame, const pc::DacPalette& dac);

bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height);

}  // namespace host
