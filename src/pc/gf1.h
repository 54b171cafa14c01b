// The GF1 synthesiser of the sound card, seen through its I/O ports as
// offsets from the card's base (0x000..0x00F and 0x100..0x10F).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pc {

class Gf1 {
 public:
  static constexpr std::uint32_t kMemoryBytes = 1u << 20;

  Gf1();

  void Write8(std::uint16_t offset, std::uint8_t value);
  void Write16(std::uint16_t offset, std::uint16_t value);
  std::uint8_t Read8(std::uint16_t offset);

  // Renders interleaved stereo frames (left, right) at the output rate.
  void Render(std::span<std::int16_t> stereo);

  std::uint8_t Peek(std::uint32_t address) const { return memory_[address & (kMemoryBytes - 1)]; }
  std::uint16_t VoiceRegister(int voice, std::uint8_t reg) const { return voices_[voice][reg & 0x0F]; }
  std::uint16_t GlobalRegister(std::uint8_t reg) const { return globals_[reg]; }

 private:
  void WriteRegister(std::uint16_t value, bool wide);
  std::uint32_t MemoryAddress() const;

  std::vector<std::uint8_t> memory_;
  std::array<std::array<std::uint16_t, 16>, 32> voices_{};
  std::array<std::uint16_t, 256> globals_{};
  std::uint8_t voice_select_ = 0;
  std::uint8_t register_select_ = 0;
};

}  // namespace pc
