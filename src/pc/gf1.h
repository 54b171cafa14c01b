// The GF1 synthesiser of the sound card, seen through its I/O ports as
// offsets from the card's base (0x000..0x00F and 0x100..0x10F): the register
// file, 1 MiB of sample memory and the mixer of up to 32 wavetable voices.
//
// Each card frame, every running voice among the active ones reads the
// signed 8-bit sample at its position, interpolated with the next byte on the
// 9-bit fraction, scales it by its log volume less its pan offset, and steps
// on by its frequency control; at the end address it loops or stops. Voices
// play forward over 8-bit data only; volume ramps, bidirectional loops,
// 16-bit data, DMA, timers and interrupts are not modelled.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/voice_mixer.h"

namespace pc {

class Gf1 {
 public:
  static constexpr std::uint32_t kMemoryBytes = 1u << 20;
  static constexpr int kVoices = 32;
  // The voices are served in turn at 617,400 voice updates a second, so the
  // card's frame rate is 617,400 / active voices.
  static constexpr std::uint32_t kVoiceUpdateHz = 617400;
  // The output gain, in 256ths, set by the show's song: its loudest passage
  // peaks about 2 dB under full scale and the whole show measures about
  // -16 LUFS. Louder mixes (ten full-scale voices in phase) saturate.
  static constexpr std::int32_t kOutputGain = 240;

  // Mixes on the fastest path this processor has, or on the one given (one
  // of AvailableMixPaths()); all of them give the same output.
  Gf1() : Gf1(FastestMixPath()) {}
  explicit Gf1(MixPath path);

  void Write8(std::uint16_t offset, std::uint8_t value);
  void Write16(std::uint16_t offset, std::uint16_t value);
  std::uint8_t Read8(std::uint16_t offset);

  // Renders interleaved stereo frames (left, right) at the hosts' 44,100 Hz;
  // at other card rates each output frame holds the latest card frame.
  void Render(std::span<std::int16_t> stereo);

  int active_voices() const;
  std::uint8_t Peek(std::uint32_t address) const { return memory_[address & (kMemoryBytes - 1)]; }

 private:
  struct Voice {
    std::uint8_t control = 0x01;  // stopped
    std::uint16_t frequency = 0;
    // Positions: card address << 9 | 9-bit fraction.
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t current = 0;
    std::uint8_t ramp_rate = 0;
    std::uint8_t ramp_start = 0;
    std::uint8_t ramp_end = 0;
    std::uint16_t volume = 0;
    std::uint8_t pan = 7;
    std::uint8_t volume_control = 0x01;
  };
  // Each side's log volume, less its pan offset, as a linear factor.
  struct VoiceGains {
    SideGain left;
    SideGain right;
  };
  struct Frame {
    std::int16_t left = 0;
    std::int16_t right = 0;
  };

  void WriteRegister(std::uint16_t value);
  std::uint16_t ReadRegister() const;
  void EnterReset();
  std::uint32_t MemoryAddress() const;
  // Adds the voice's next card frames, one per element of the sums; the
  // voice stops or loops at its end.
  void MixVoice(Voice& voice, VoiceGains gains, std::span<std::int32_t> left,
                std::span<std::int32_t> right);

  static constexpr std::size_t kBlockFrames = 256;

  MixPath mix_path_;
  std::vector<std::uint8_t> memory_;
  std::array<Voice, kVoices> voices_{};
  std::array<std::uint16_t, 256> globals_{};  // global registers as written
  std::uint8_t voice_select_ = 0;
  std::uint8_t register_select_ = 0;
  std::uint8_t data_low_ = 0;
  std::uint8_t mix_control_ = 0x0B;  // line in and line out off at power-up
  std::uint32_t phase_ = 0;         // card frames due, in 1/active-voices units
  Frame held_;
};

}  // namespace pc
