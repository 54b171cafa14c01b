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
// With at least 14 voices served, no output frame spans two card frames.
static_assert(kCardFramesPerOutputFrame <= kMinimumActiveVoices);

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
// for exponent e and mantissa m, here in units of 2^-24. Samples carry 9
// fraction bits and a 16-bit scale in, hence one more bit in the shift.
constexpr int kGainShift = 25;
SideGain GainOf(std::uint16_t volume, int pan_offset) {
  const std::int32_t log_volume = std::max(0, (volume >> 4) - pan_offset);
  return {256 + (log_volume & 0xFF), kGainShift - (log_volume >> 8)};
}

std::int16_t Saturate(std::int32_t mix) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>((mix * Gf1::kOutputGain) >> 8, -32768, 32767));
}

}  // namespace

// One byte past the end repeats byte 0, so that the interpolation's next
// byte needs no wrap; the mixer's loads may read a few more, never used.
Gf1::Gf1(MixPath path) : mix_path_(path), memory_(kMemoryBytes + kMixReadAhead, 0) {}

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
    case kMemoryData:
      memory_[MemoryAddress()] = value;
      if (MemoryAddress() == 0) memory_[kMemoryBytes] = value;
      break;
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

void Gf1::MixVoice(Voice& voice, VoiceGains gains, std::span<std::int32_t> left,
                   std::span<std::int32_t> right) {
  // Kept in locals: the sums are 32-bit stores the compiler would otherwise
  // have to assume change the voice.
  std::uint32_t current = voice.current;
  const std::uint32_t step = voice.frequency >> 1;
  const std::uint32_t start = voice.start;
  const std::uint32_t end = voice.end;
  const bool looped = (voice.control & kLoop) != 0;
  std::size_t k = 0;
  while (k < left.size()) {
    // Short of the end the position needs no check, nor a wrap at the top
    // of memory, which lies past the end: the frames up to the one that
    // reaches the end are mixed in one run, and only then checked.
    std::size_t run = left.size() - k;
    if (current >= end) {
      run = 1;
    } else if (step != 0) {
      run = std::min<std::size_t>(run, (end - current + step - 1) / step);
    }
    MixRun(mix_path_, {memory_.data(), current, step, gains.left, gains.right}, left.subspan(k, run),
           right.subspan(k, run));
    current += step * static_cast<std::uint32_t>(run);
    k += run;
    current &= kPositionMask;
    if (current >= end) {
      if (!looped) {
        voice.control |= kStopped;
        voice.current = end;
        return;
      }
      current = (start + (current - end)) & kPositionMask;
    }
  }
  voice.current = current;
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
    gains[v] = {GainOf(voice.volume, kPanOffset[voice.pan]), GainOf(voice.volume, kPanOffset[15 - voice.pan])};
  }
  if (!running) held_ = {};

  // A block at a time, voice by voice: each voice's run of card frames is
  // one run of the mixer, and the sums are saturated once all voices are in.
  // Output frame j of the block plays card frame shown[j] of `made`: 0 is
  // the one held from before the block, n + 1 the block's card frame n. The
  // phase and the held frame are kept in locals, out of the stores' way.
  std::array<std::uint16_t, kBlockFrames> shown;
  std::array<std::int32_t, kBlockFrames> left;
  std::array<std::int32_t, kBlockFrames> right;
  std::array<std::int16_t, kBlockFrames + 1> made_left;
  std::array<std::int16_t, kBlockFrames + 1> made_right;
  std::uint32_t phase = phase_;
  Frame held = held_;
  const std::size_t total = stereo.size() / 2;
  for (std::size_t first = 0; first < total; first += kBlockFrames) {
    const std::size_t frames = std::min(kBlockFrames, total - first);
    std::size_t card_frames = 0;
    if (running && voices == kCardFramesPerOutputFrame) {
      // The card at the output rate: a card frame every output frame, and
      // the phase stays where it is.
      card_frames = frames;
    } else {
      for (std::size_t j = 0; j < frames; ++j) {
        if (running) {
          phase += kCardFramesPerOutputFrame;
          if (phase >= static_cast<std::uint32_t>(voices)) {
            phase -= static_cast<std::uint32_t>(voices);
            ++card_frames;
          }
        }
        shown[j] = static_cast<std::uint16_t>(card_frames);
      }
    }
    std::fill_n(left.begin(), card_frames, 0);
    std::fill_n(right.begin(), card_frames, 0);
    for (std::size_t v = 0; v < static_cast<std::size_t>(voices); ++v) {
      if ((voices_[v].control & kStopBits) != 0) continue;
      MixVoice(voices_[v], gains[v], std::span(left).first(card_frames), std::span(right).first(card_frames));
    }
    const std::span<std::int16_t> out = stereo.subspan(2 * first, 2 * frames);
    if (card_frames == frames) {
      // Each output frame starts a card frame.
      for (std::size_t j = 0; j < frames; ++j) {
        out[2 * j] = Saturate(left[j]);
        out[2 * j + 1] = Saturate(right[j]);
      }
      held = {out[2 * frames - 2], out[2 * frames - 1]};
    } else {
      made_left[0] = held.left;
      made_right[0] = held.right;
      for (std::size_t n = 0; n < card_frames; ++n) {
        made_left[n + 1] = Saturate(left[n]);
        made_right[n + 1] = Saturate(right[n]);
      }
      held = {made_left[card_frames], made_right[card_frames]};
      for (std::size_t j = 0; j < frames; ++j) {
        out[2 * j] = made_left[shown[j]];
        out[2 * j + 1] = made_right[shown[j]];
      }
    }
    if (!audible) std::fill(out.begin(), out.end(), std::int16_t{0});
  }
  phase_ = phase;
  held_ = held;
}

}  // namespace pc
