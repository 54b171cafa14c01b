// PNG files read back as any viewer shows them: 8-bit RGB, whatever the
// file's colour type, through libpng's own conversions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host_tests {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // empty if the file could not be read
};

RgbPicture ReadPngAsRgb(const std::string& bytes);

}  // namespace host_tests
