#include "pc/gf1.h"

#include <algorithm>

#include "pc/timing.h"

namespace pc {
namespace {

// Port offsets.
constexpr std::uint16_t kMixControl = 0x000;
constexpr std::uint16_t kVoiceSelect = 0x102;
constexpr std::uint16_t kRegisterSelect = 0x103;
constexpr std::uint16_t kDataLow = 0x104;
constexpr std::uint16_t kDataHigh = 0x105;
constexpr std::uint16_t kMemoryData = 0x107;

// Registers. Voice registers are written as 0x00..0x0D, read as 0x80..0x8D.
constexpr std::uint8_t kVoiceControl = 0x00;
constexpr std::uint8_t kFrequencyControl = 0x01;
constexpr std::uint8_t kStartHigh = 0x02;
constexpr std::uint8_t kStartLow = 0x03;
constexpr std::uint8_t kEndHigh = 0x04;
constexpr std::uint8_t kEndLow = 0x05;
constexpr std::uint8_t kRampRate = 0x06;
constexpr std::uint8_t kRampStart = 0x07;
constexpr std::uint8_t kRampEnd = 0x08;
constexpr std::uint8_t kCurrentVolume = 0x09;
constexpr std::uint8_t kCurrentHigh = 0x0A;
constexpr std::uint8_t kCurrentLow = 0x0B;
constexpr std::uint8_t kPanPosition = 0x0C;
constexpr std::uint8_t kVolumeControl = 0x0D;
constexpr std::uint8_t kActiveVoices = 0x0E;
constexpr std::uint8_t kVoiceRead = 0x80;
constexpr std::uint8_t kIrqSource = 0x8F;
constexpr std::uint8_t kDmaAddress = 0x42;
constexpr std::uint8_t kMemoryLow = 0x43;
constexpr std::uint8_t kMemoryHigh = 0x44;
constexpr std::uint8_t kReset = 0x4C;

constexpr std::uint8_t kStopped = 0x01;
constexpr std::uint8_t kStopBits = 0x03;
constexpr std::uint8_t kLoop = 0x08;
constexpr std::uint8_t kIrqPendingBit = 0x80;  // never stored
constexpr std::uint8_t kRunning = 0x01;         // reset register: out of reset
constexpr std::uint8_t kRunAndDac = 0x03;       // ... and the DAC on
constexpr std::uint8_t kLineOutOff = 0x02;      // mix control
constexpr std::uint8_t kNoIrqPending = 0xE0;
constexpr int kMinimumActiveVoices = 14;

constexpr std::uint32_t kPositionMask = (Gf1::kMemoryBytes << 9) - 1;

// Card frames per host output frame, in units of 1 / active voices.
constexpr std::uint32_t kCardFramesPerOutputFrame = Gf1::kVoiceUpdateHz / kAudioHz;
static_assert(Gf1::kVoiceUpdateHz % kAudioHz == 0, "14 voices run at exactly the output rate");

// The attenuation of each pan position, taken off the log volume: position
// p takes kPanOffset[p] off the left side and kPanOffset[15 - p] off the
// right, so the power stays about constant across the positions.
constexpr std::array<int, 16> kPanOffset = {0, 13, 26, 41, 57, 75, 94, 116, 141, 169, 203, 244, 297, 372, 500, 4095};


bool IsVoiceRegister(std::uint8_t reg) {
  return reg < kActiveVoices || (reg >= kVoiceRead && reg < kVoiceRead + kActiveVoices);
}

bool IsWide(std::uint8_t reg) {
  if (reg == kDmaAddress || reg == kMemoryLow) return true;
  if (!IsVoiceRegister(reg)) return false;
  switch (reg & 0x0F) {
    case kFrequencyControl:
    case kStartHigh:
    case kStartLow:
    case kEndHigh:
    case kEndLow:
    case kCurrentVolume:
    case kCurrentHigh:
    case kCurrentLow:
      return true;
    default:
      return false;
  }
}

std::uint32_t WithHigh(std::uint32_t position, std::uint16_t high) {
  return static_cast<std::uint32_t>(high & 0x1FFF) << 16 | (position & 0xFFFF);
}
std::uint32_t WithLow(std::uint32_t position, std::uint16_t low) { return (position & 0x1FFF0000) | low; }

// The 12-bit log volume less a pan offset as an amplitude: within each of
// the 16 octaves the amplitude runs in a straight line, (256 + m) / 2^(24 - e)
// for exponent e and mantissa m. Samples carry 9 fraction bits and a 16-bit
// scale in, hence the extra shift.
std::int32_t Attenuated(std::uint16_t volume, int offset) { return std::max(0, (volume >> 4) - offset); }

std::int32_t Scale(std::int32_t sample, std::int32_t log_volume) {
  const std::int32_t multiplier = 256 + (log_volume & 0xFF);
  const int shift = 25 - (log_volume >> 8);
  return (sample * multiplier) >> shift;
}

std::int16_t Saturate(std::int32_t mix) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>((mix * Gf1::kOutputGain) >> 8, -32768, 32767));
}

}  // namespace

Gf1::Gf1() : memory_(kMemoryBytes, 0) {}

int Gf1::active_voices() const { return std::max(kMinimumActiveVoices, (globals_[kActiveVoices] & 0x1F) + 1); }

std::uint32_t Gf1::MemoryAddress() const {
  return (static_cast<std::uint32_t>(globals_[kMemoryHigh] & 0x0F) << 16) | globals_[kMemoryLow];
}

void Gf1::EnterReset() {
  for (Voice& voice : voices_) {
    voice.control = kStopped;
    voice.volume_control = kStopped;
    voice.volume = 0;
    voice.pan = 7;
  }
}

void Gf1::WriteRegister(std::uint16_t value) {
  const std::uint8_t reg = register_select_;
  const auto byte = static_cast<std::uint8_t>(value);
  if (reg >= kActiveVoices) {
    if (reg >= kVoiceRead) return;  // read-only numbers
    globals_[reg] = value;
    if (reg == kReset && (byte & kRunning) == 0) EnterReset();
    return;
  }
  Voice& voice = voices_[voice_select_];
  switch (reg) {
    case kVoiceControl:
      voice.control = static_cast<std::uint8_t>(byte & ~kIrqPendingBit);
      if ((byte & 0x02) != 0) voice.control |= kStopped;
      break;
    case kFrequencyControl: voice.frequency = value; break;
    case kStartHigh: voice.start = WithHigh(voice.start, value); break;
    case kStartLow: voice.start = WithLow(voice.start, value); break;
    case kEndHigh: voice.end = WithHigh(voice.end, value); break;
    case kEndLow: voice.end = WithLow(voice.end, value); break;
    case kRampRate: voice.ramp_rate = byte; break;
    case kRampStart: voice.ramp_start = byte; break;
    case kRampEnd: voice.ramp_end = byte; break;
    case kCurrentVolume: voice.volume = value; break;
    case kCurrentHigh: voice.current = WithHigh(voice.current, value); break;
    case kCurrentLow: voice.current = WithLow(voice.current, value); break;
    case kPanPosition: voice.pan = byte & 0x0F; break;
    case kVolumeControl: voice.volume_control = static_cast<std::uint8_t>(byte & ~kIrqPendingBit); break;
    default: break;
  }
}

std::uint16_t Gf1::ReadRegister() const {
  const std::uint8_t reg = register_select_;
  if (reg == kIrqSource) return kNoIrqPending;
  if (reg < kVoiceRead || !IsVoiceRegister(reg)) return globals_[reg & 0x7F];
  const Voice& voice = voices_[voice_select_];
  switch (reg - kVoiceRead) {
    case kVoiceControl: return voice.control;
    case kFrequencyControl: return voice.frequency;
    case kStartHigh: return static_cast<std::uint16_t>(voice.start >> 16);
    case kStartLow: return static_cast<std::uint16_t>(voice.start);
    case kEndHigh: return static_cast<std::uint16_t>(voice.end >> 16);
    case kEndLow: return static_cast<std::uint16_t>(voice.end);
    case kRampRate: return voice.ramp_rate;
    case kRampStart: return voice.ramp_start;
    case kRampEnd: return voice.ramp_end;
    case kCurrentVolume: return voice.volume;
    case kCurrentHigh: return static_cast<std::uint16_t>(voice.current >> 16);
    case kCurrentLow: return static_cast<std::uint16_t>(voice.current);
    case kPanPosition: return voice.pan;
    default: return voice.volume_control;
  }
}

void Gf1::Write8(std::uint16_t offset, std::uint8_t value) {
  switch (offset) {
    case kMixControl: mix_control_ = value; break;
    case kVoiceSelect: voice_select_ = value & 0x1F; break;
    case kRegisterSelect: register_select_ = value; break;
    case kDataLow: data_low_ = value; break;
    // The high byte completes a 16-bit register and is the whole of an 8-bit one.
    case kDataHigh:
      WriteRegister(IsWide(register_select_) ? static_cast<std::uint16_t>(value << 8 | data_low_) : value);
      break;
    case kMemoryData: memory_[MemoryAddress()] = value; break;
    default: break;
  }
}

void Gf1::Write16(std::uint16_t offset, std::uint16_t value) {
  Write8(offset, static_cast<std::uint8_t>(value));
  Write8(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Gf1::Read8(std::uint16_t offset) {
  switch (offset) {
    case kDataLow: return static_cast<std::uint8_t>(ReadRegister());
    case kDataHigh: {
      const std::uint16_t value = ReadRegister();
      return static_cast<std::uint8_t>(IsWide(register_select_) ? value >> 8 : value);
    }
    case kMemoryData: return memory_[MemoryAddress()];
    default: return 0;  // no interrupt pending, nothing else to report
  }
}

std::int32_t Gf1::SampleAt(std::uint32_t position) const {
  const std::uint32_t address = position >> 9;
  const std::int32_t fraction = position & 0x1FF;
  const std::int32_t here = static_cast<std::int8_t>(memory_[address]);
  const std::int32_t next = static_cast<std::int8_t>(memory_[(address + 1) & (kMemoryBytes - 1)]);
  return here * 512 + (next - here) * fraction;
}

Gf1::Frame Gf1::MixFrame(int voices, const std::array<VoiceGains, kVoices>& gains) {
  std::int32_t left = 0;
  std::int32_t right = 0;
  for (int v = 0; v < voices; ++v) {
    Voice& voice = voices_[static_cast<std::size_t>(v)];
    if ((voice.control & kStopBits) != 0) continue;
    const std::int32_t sample = SampleAt(voice.current);
    left += Scale(sample, gains[static_cast<std::size_t>(v)].left);
    right += Scale(sample, gains[static_cast<std::size_t>(v)].right);
    voice.current = (voice.current + (voice.frequency >> 1)) & kPositionMask;
    if (voice.current >= voice.end) {
      if ((voice.control & kLoop) != 0) {
        voice.current = (voice.start + (voice.current - voice.end)) & kPositionMask;
      } else {
        voice.control |= kStopped;
        voice.current = voice.end;
      }
    }
  }
  return {Saturate(left), Saturate(right)};
}

void Gf1::Render(std::span<std::int16_t> stereo) {
  const bool running = (globals_[kReset] & kRunAndDac) == kRunAndDac;
  const bool audible = running && (mix_control_ & kLineOutOff) == 0;
  const int voices = active_voices();
  // Registers only change between renders: the hosts render up to each
  // tick before they run it.
  std::array<VoiceGains, kVoices> gains{};
  for (std::size_t v = 0; v < static_cast<std::size_t>(voices); ++v) {
    const Voice& voice = voices_[v];
    gains[v] = {Attenuated(voice.volume, kPanOffset[voice.pan]), Attenuated(voice.volume, kPanOffset[15 - voice.pan])};
  }
  if (!running) held_ = {};
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    if (running) {
      phase_ += kCardFramesPerOutputFrame;
      while (phase_ >= static_cast<std::uint32_t>(voices)) {
        phase_ -= static_cast<std::uint32_t>(voices);
        held_ = MixFrame(voices, gains);
      }
    }
    stereo[i] = audible ? held_.left : 0;
    stereo[i + 1] = audible ? held_.right : 0;
  }
}

}  // namespace pc
