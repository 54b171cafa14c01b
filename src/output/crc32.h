// CRC-32 as zip, PNG and zlib compute it (reflected polynomial 0xEDB88320,
// initial and final value all ones). Every frame of a trace takes one over
// 64,768 bytes, so it has to be fast: zlib's where zlib is linked, our own
// eight-bytes-a-step one in the page, which has no zlib.
#pragma once

#include <cstdint>
#include <span>

namespace output {

// Continues a CRC over more bytes: start from 0, pass the previous result.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

// The same without zlib: slicing by eight, any alignment, any byte order.
// It is Crc32 in the page; elsewhere it is kept for the tests to hold it to
// the same values.
std::uint32_t PortableCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace output
