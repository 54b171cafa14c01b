// The emulated card driven straight through its port offsets, for tests and
// benchmarks that set it up or read it back without the player.
#pragma once

#include <cstdint>

#include "pc/gf1.h"

namespace card_ports {

// Voice registers; read back at the number + 0x80.
inline constexpr std::uint8_t kControl = 0x00;
inline constexpr std::uint8_t kFrequency = 0x01;
inline constexpr std::uint8_t kStartHigh = 0x02;
inline constexpr std::uint8_t kEndHigh = 0x04;
inline constexpr std::uint8_t kVolume = 0x09;
inline constexpr std::uint8_t kCurrentHigh = 0x0A;
inline constexpr std::uint8_t kPan = 0x0C;
// Global registers.
inline constexpr std::uint8_t kActiveVoices = 0x0E;
inline constexpr std::uint8_t kMemoryLow = 0x43;
inline constexpr std::uint8_t kMemoryHigh = 0x44;
inline constexpr std::uint8_t kReset = 0x4C;

inline void Select(pc::Gf1& card, int voice) { card.Write8(0x102, static_cast<std::uint8_t>(voice)); }

inline void Write8(pc::Gf1& card, std::uint8_t reg, std::uint8_t value) {
  card.Write8(0x103, reg);
  card.Write8(0x105, value);
}

inline void Write16(pc::Gf1& card, std::uint8_t reg, std::uint16_t value) {
  card.Write8(0x103, reg);
  card.Write16(0x104, value);
}

inline std::uint16_t ReadWord(pc::Gf1& card, int voice, std::uint8_t reg) {
  Select(card, voice);
  card.Write8(0x103, reg | 0x80);
  const std::uint8_t low = card.Read8(0x104);
  return static_cast<std::uint16_t>(card.Read8(0x105) << 8 | low);
}

inline std::uint8_t ReadByte(pc::Gf1& card, int voice, std::uint8_t reg) {
  Select(card, voice);
  card.Write8(0x103, reg | 0x80);
  return card.Read8(0x105);
}

// A card address in a high/low register pair, and back.
inline void WriteAddress(pc::Gf1& card, std::uint8_t high_reg, std::uint32_t address) {
  Write16(card, high_reg, static_cast<std::uint16_t>(address >> 7));
  Write16(card, static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>(address << 9));
}

inline std::uint32_t ReadAddress(pc::Gf1& card, int voice, std::uint8_t high_reg) {
  const std::uint32_t high = ReadWord(card, voice, high_reg) & 0x1FFF;
  return high << 7 | ReadWord(card, voice, static_cast<std::uint8_t>(high_reg + 1)) >> 9;
}

inline void Poke(pc::Gf1& card, std::uint32_t address, std::uint8_t byte) {
  Write16(card, kMemoryLow, static_cast<std::uint16_t>(address));
  Write8(card, kMemoryHigh, static_cast<std::uint8_t>(address >> 16));
  card.Write8(0x107, byte);
}

// Out of reset with the line output on.
inline void Run(pc::Gf1& card) {
  Write8(card, kReset, 7);
  card.Write8(0x000, 0);
}

}  // namespace card_ports
