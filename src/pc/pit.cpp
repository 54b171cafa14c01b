/*
 * Turns control words and counter bytes into divisors; completing channel 0's count restarts the
 * IRQ 0 schedule from the time of that write.
 */
#include "pc/pit.h"

namespace pc {

void Pit::WriteControl(std::uint8_t control) {
  const int channel = control >> 6;
  if (channel > 2) return;  // read-back commands are not used
  const std::uint8_t access = (control >> 4) & 3;
  if (access == 0) return;  // counter latch
  Channel& c = channels_[channel];
  c.access = access;
  c.mode = (control >> 1) & 7;
  // Drops a half-written pair, so with access 3 the next byte is a low byte again.
  c.high_next = false;
}

void Pit::WriteCounter(int channel, std::uint8_t value, std::uint64_t now) {
  Channel& c = channels_[channel];
  std::uint32_t count = 0;
  if (c.access == 3) {
    if (!c.high_next) {
      c.low = value;
      c.high_next = true;
      return;
    }
    c.high_next = false;
    // Bytes 0x00, then 0x10 give 4096.
    count = static_cast<std::uint32_t>(c.low | (value << 8));
  } else {
    count = c.access == 1 ? value : static_cast<std::uint32_t>(value << 8);
  }
  c.divisor = count == 0 ? 65536 : count;
  if (channel == 0) next_irq0_ = now + c.divisor;
}

}  // namespace pc
