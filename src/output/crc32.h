// CRC-32 as zip, PNG and zlib compute it (reflected polynomial 0xEDB88320,
// initial and final value all ones). Every frame of a trace takes one over
// 64,768 bytes, so it has to be fast: on an x86-64 processor that
// multiplies without carries (PCLMULQDQ) sixteen bytes a step, three times
// zlib's speed; else zlib's where zlib is linked; in the page, which has
// no zlib, our own eight bytes a step.
#pragma once

#include <cstdint>
#include <span>

namespace output {

// Continues a CRC over more bytes: start from 0, pass the previous result.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

// The same without zlib or the processor's help: slicing by eight, any
// alignment, any byte order. It is Crc32 in the page, and finishes the
// folded one's last bytes.
std::uint32_t PortableCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace output
