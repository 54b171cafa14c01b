// Pictures written as PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace output {

// Writes the picture as a PNG file; if it can't, false, and problem (if
// given) says why.
bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height,
              std::string* problem = nullptr);

}  // namespace output
