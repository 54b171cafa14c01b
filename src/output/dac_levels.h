// The DAC's 6-bit levels as the 8-bit channel values every picture uses.
#pragma once

#include <cstdint>

namespace output {

inline std::uint8_t DacTo8Bit(std::uint8_t level) {
  return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

}  // namespace output
