// CRC-32 as zip, PNG and zlib compute it (reflected polynomial 0xEDB88320,
// initial and final value all ones), one byte at a time through a table.
#pragma once

#include <cstdint>
#include <span>

namespace output {

// Continues a CRC over more bytes: start from 0, pass the previous result.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace output
