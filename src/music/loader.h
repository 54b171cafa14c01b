// Module loading: the header fields the player needs, the order and pattern
// tables, and where each instrument's sample lies in card memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace music {

inline constexpr int kMaxOrders = 256;
inline constexpr int kMaxPatterns = 256;
inline constexpr int kMaxInstruments = 99;

// The module the player reads its patterns from.
extern std::span<const std::uint8_t> ModuleImage;

extern std::array<std::uint16_t, kMaxOrders> OrderTable;
extern std::array<std::uint16_t, kMaxPatterns> PatternTable;
// Instruments loaded, at most kMaxInstruments; the entries past them stay 0.
extern int InstrumentCount;

// Per instrument, by instrument number - 1.
extern std::array<std::uint32_t, kMaxInstruments> SampleStart;
extern std::array<std::uint32_t, kMaxInstruments> SampleEnd;
extern std::array<std::uint32_t, kMaxInstruments> LoopStart;
extern std::array<std::uint8_t, kMaxInstruments> LoopMode;
extern std::array<std::uint16_t, kMaxInstruments> MiddleCRate;

inline constexpr std::uint8_t kLoopForward = 0x08;

// Fills the tables, Speed and OrdersLeft, and uploads every sample. Nothing
// outside the module's bytes is read: past its end it reads as zeros.
void LoadModule(std::span<const std::uint8_t> module);

// Little-endian reads that give 0 past the end of the bytes.
inline std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return offset < bytes.size() ? bytes[offset] : 0;
}
inline std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(ByteAt(bytes, offset) | ByteAt(bytes, offset + 1) << 8);
}

void ResetModuleTables();

}  // namespace music
