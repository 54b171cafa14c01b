// The emulated PC: its devices behind one port space, the interrupt vector
// table and the interrupt flag. Pure and single-threaded by itself: a host
// drives its clocks and decides who may touch it when.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "pc/board.h"
#include "pc/gf1.h"
#include "pc/pit.h"
#include "pc/vga.h"

namespace pc {

inline constexpr std::uint8_t kEscMake = 0x01;
inline constexpr std::uint8_t kEscBreak = 0x81;

class Machine {
 public:
  // Every device and the machine's own state as at power-up.
  void Reset();

  void Out8(std::uint16_t port, std::uint8_t value);
  void Out16(std::uint16_t port, std::uint16_t value);
  std::uint8_t In8(std::uint16_t port);

  // Two clocks: the timer's (PIT, IRQ 0, the card) and the display's (the
  // retrace bit). A virtual host keeps them equal; a real-time host moves
  // each from its own thread.
  std::uint64_t timer_time() const { return timer_time_; }
  std::uint64_t video_time() const { return video_time_; }
  void set_timer_time(std::uint64_t t) { timer_time_ = t; }
  void set_video_time(std::uint64_t t) { video_time_ = t; }

  void SetVideoMode(std::uint8_t mode) { vga.SetMode(mode, video_time_); }

  // The keyboard controller's data port, fed by the host.
  void PressScanCode(std::uint8_t code) { scan_code_.store(code); }

  InterruptHandler vector(std::uint8_t n) const { return vectors_[n]; }
  void set_vector(std::uint8_t n, InterruptHandler h) { vectors_[n] = h; }
  bool interrupts_enabled() const { return interrupts_enabled_; }
  void set_interrupts_enabled(bool on) { interrupts_enabled_ = on; }

  // Runs the IRQ 0 handler, if one is installed; true if one ran. Ticks
  // count the handler runs. The host moves the timer's schedule on.
  bool DeliverIrq0();
  std::uint64_t ticks() const { return ticks_.load(); }
  std::uint64_t end_of_interrupts() const { return end_of_interrupts_; }

  Vga vga;
  Pit pit;
  Gf1 gf1;

 private:
  std::uint64_t timer_time_ = 0;
  std::uint64_t video_time_ = 0;
  std::atomic<std::uint8_t> scan_code_{0};
  std::uint8_t system_control_ = 0;
  std::array<InterruptHandler, 256> vectors_{};
  bool interrupts_enabled_ = true;
  std::atomic<std::uint64_t> ticks_{0};  // read by the show's thread for its trace
  std::uint64_t end_of_interrupts_ = 0;
};

// Card ports: base 0x2X0 decodes 0x2X0..0x2XF and 0x3X0..0x3XF for X = 0..6.
bool IsGf1Port(std::uint16_t port);
std::uint16_t Gf1Offset(std::uint16_t port);

}  // namespace pc
