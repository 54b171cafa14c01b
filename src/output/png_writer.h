// Pictures written as 8-bit indexed PNG files: the screen's own bytes as
// the pixels and the DAC's colours as the palette, which decode to the RGB
// the screen shows from a third of the bytes to compress. Every row goes
// as its difference from the row above (PNG's Up filter): the scenes'
// indices change little from row to row, and trying the other filters on
// every row costs more than they save.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace output {

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;         // a palette index a pixel, row by row
  std::array<std::uint8_t, 768> palette{};  // the 256 colours, 8-bit RGB
};

// The whole PNG file; empty if it could not be encoded.
std::vector<std::uint8_t> EncodePng(const IndexedPicture& picture);

// Writes an encoded file whole or not at all; if it can't, false, and
// problem (if given) says why.
bool WriteEncoded(const std::string& path, std::span<const std::uint8_t> png, std::string* problem = nullptr);

// Both at once.
bool WritePng(const std::string& path, const IndexedPicture& picture, std::string* problem = nullptr);

}  // namespace output
