// Writes 8-bit RGB pictures as PNG files, for the previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row-major
};

// Throws std::runtime_error when the file cannot be written.
void WritePng(const std::string& path, const RgbImage& image);

}  // namespace pictures
