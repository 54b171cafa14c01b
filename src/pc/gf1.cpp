#include "pc/gf1.h"

#include <algorithm>

namespace pc {
namespace {
constexpr std::uint16_t kMixControl = 0x000;
constexpr std::uint16_t kVoiceSelect = 0x102;
constexpr std::uint16_t kRegisterSelect = 0x103;
constexpr std::uint16_t kDataLow = 0x104;
constexpr std::uint16_t kDataHigh = 0x105;
constexpr std::uint16_t kMemoryData = 0x107;
constexpr std::uint8_t kFirstGlobal = 0x0E;
constexpr std::uint8_t kAddressLow = 0x43;
constexpr std::uint8_t kAddressHigh = 0x44;
}  // namespace

Gf1::Gf1() : memory_(kMemoryBytes, 0) {}

std::uint32_t Gf1::MemoryAddress() const {
  return ((static_cast<std::uint32_t>(globals_[kAddressHigh]) << 16) | globals_[kAddressLow]) &
         (kMemoryBytes - 1);
}

void Gf1::WriteRegister(std::uint16_t value, bool wide) {
  const std::uint8_t reg = register_select_;
  const std::uint16_t stored = wide ? value : static_cast<std::uint16_t>(value & 0xFF);
  if (reg < kFirstGlobal) {
    voices_[voice_select_][reg] = stored;
  } else {
    globals_[reg] = stored;
  }
}

void Gf1::Write8(std::uint16_t offset, std::uint8_t value) {
  switch (offset) {
    case kMixControl: break;
    case kVoiceSelect: voice_select_ = value & 0x1F; break;
    case kRegisterSelect: register_select_ = value; break;
    case kDataHigh: WriteRegister(value, false); break;
    case kMemoryData: memory_[MemoryAddress()] = value; break;
    default: break;
  }
}

void Gf1::Write16(std::uint16_t offset, std::uint16_t value) {
  if (offset == kDataLow) {
    WriteRegister(value, true);
    return;
  }
  Write8(offset, static_cast<std::uint8_t>(value));
  Write8(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Gf1::Read8(std::uint16_t offset) {
  if (offset == kMemoryData) return memory_[MemoryAddress()];
  if (offset == kDataHigh) {
    const std::uint8_t reg = register_select_ & 0x7F;
    return static_cast<std::uint8_t>(reg < kFirstGlobal ? voices_[voice_select_][reg & 0x0F]
                                                        : globals_[reg]);
  }
  return 0;
}

void Gf1::Render(std::span<std::int16_t> stereo) { std::fill(stereo.begin(), stereo.end(), 0); }

}  // namespace pc
