// The programmable interval timer: control words and divisors for channels
// 0 and 2, and the schedule of IRQ 0 that channel 0's divisor sets.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class Pit {
 public:
  void WriteControl(std::uint8_t control);
  void WriteCounter(int channel, std::uint8_t value, std::uint64_t now);

  // The divisor loaded into a channel (65536 for a written 0), and its mode.
  std::uint32_t divisor(int channel) const { return channels_[channel].divisor; }
  std::uint8_t mode(int channel) const { return channels_[channel].mode; }

  // The time of the next IRQ 0; Acknowledge moves it one period on.
  std::uint64_t next_irq0() const { return next_irq0_; }
  void AcknowledgeIrq0() { next_irq0_ += channels_[0].divisor; }

 private:
  struct Channel {
    std::uint8_t mode = 3;
    std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool high_next = false;
    std::uint8_t low = 0;
    std::uint32_t divisor = 65536;
  };
  std::array<Channel, 3> channels_{};
  std::uint64_t next_irq0_ = 65536;
};

}  // namespace pc
