/*
 * Sorts port traffic among the PIT, the VGA, the card and the machine's own latches. Fixed ports
 * are matched first and the card's range last; a port that fits neither ignores writes and reads
 * 0xFF. Counter writes take the timer's clock and status reads the display's, so a host must move
 * both on.
 */
#include "pc/machine.h"

namespace pc {
namespace {
constexpr std::uint8_t kEndOfInterrupt = 0x20;
}

bool IsGf1Port(std::uint16_t port) {
  const std::uint16_t page = port & 0xF00;
  const std::uint16_t x = (port >> 4) & 0xF;
  return (page == 0x200 || page == 0x300) && x <= 6;
}

// Bit 8 picks the register half and X drops out: 0x246 becomes 0x006, 0x346 becomes 0x106.
std::uint16_t Gf1Offset(std::uint16_t port) { return static_cast<std::uint16_t>((port & 0x100) | (port & 0x00F)); }

// The atomics make Machine unassignable, so state is restored field by field; a new field needs
// its line here.
void Machine::Reset() {
  vga = Vga{};
  pit = Pit{};
  gf1 = Gf1{};
  timer_time_ = 0;
  video_time_ = 0;
  scan_code_.store(0);
  system_control_ = 0;
  vectors_.fill(nullptr);
  interrupts_enabled_ = true;
  ticks_.store(0);
  end_of_interrupts_ = 0;
}

void Machine::Out8(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case port::kPicCommand:
      if (value == kEndOfInterrupt) ++end_of_interrupts_;
      return;
    case port::kPitControl: pit.WriteControl(value); return;
    case port::kPitChannel0: pit.WriteCounter(0, value, timer_time_); return;
    case port::kPitChannel2: pit.WriteCounter(2, value, timer_time_); return;
    case port::kSystemControl: system_control_ = value; return;
    case port::kDacWriteIndex: vga.WriteDacIndex(value); return;
    case port::kDacData: vga.WriteDacData(value); return;
    default: break;
  }
  if (IsGf1Port(port)) gf1.Write8(Gf1Offset(port), value);
}

void Machine::Out16(std::uint16_t port, std::uint16_t value) {
  if (IsGf1Port(port)) {
    gf1.Write16(Gf1Offset(port), value);
    return;
  }
  // Low byte first: 0x1234 puts 0x34 on port, then 0x12 on the next one.
  Out8(port, static_cast<std::uint8_t>(value));
  Out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Machine::In8(std::uint16_t port) {
  switch (port) {
    case port::kKeyboardData: return scan_code_.load();
    case port::kSystemControl: return system_control_;
    case port::kInputStatus: return vga.InputStatus(video_time_);
    default: break;
  }
  if (IsGf1Port(port)) return gf1.Read8(Gf1Offset(port));
  return 0xFF;  // nothing answers
}

bool Machine::DeliverIrq0() {
  InterruptHandler handler = vectors_[kTimerVector];
  if (handler == nullptr) return false;
  // Counted before the handler runs, which is why the host presses keys for ticks() + 1.
  ++ticks_;
  handler();
  return true;
}

}  // namespace pc
