// What both hosts share: the emulated machine behind the board interface,
// the console, the trace of the show's published words and the Esc script.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "host/console.h"
#include "host/options.h"
#include "output/trace.h"
#include "pc/board.h"
#include "pc/machine.h"

namespace host {

// The words the show publishes from its tick, watched for the trace.
struct ShowWords {
  const std::atomic<std::uint16_t>* position = nullptr;
  const std::atomic<std::uint16_t>* quit = nullptr;
};

class HostBoard : public pc::Board {
 public:
  HostBoard(const Options& options, output::Trace& trace, ShowWords words);

  void Out8(std::uint16_t port, std::uint8_t value) override { machine_.Out8(port, value); }
  void Out16(std::uint16_t port, std::uint16_t value) override { machine_.Out16(port, value); }
  std::uint8_t In8(std::uint16_t port) override { return machine_.In8(port); }
  pc::FrameBuffer& Video() override { return machine_.vga.frame(); }
  void SetVideoMode(std::uint8_t mode) override;
  std::uint8_t ReadKey() override { return console_.ReadKey(); }
  void PrintString(std::string_view text) override { console_.Print(text); }
  void PrintChar(char c) override { console_.Print(std::string_view(&c, 1)); }
  [[noreturn]] void Terminate(int status) override;
  pc::InterruptHandler GetVector(std::uint8_t n) override { return machine_.vector(n); }
  void SetVector(std::uint8_t n, pc::InterruptHandler h) override { machine_.set_vector(n, h); }
  void DisableInterrupts() override { machine_.set_interrupts_enabled(false); }
  void EnableInterrupts() override { machine_.set_interrupts_enabled(true); }
  void Checkpoint(std::string_view name) override { trace_.Enter(machine_.ticks(), name); }

  pc::Machine& machine() { return machine_; }

 protected:
  // Runs IRQ 0 with the scripted keyboard and the trace around it.
  void RunIrq0();
  virtual void OnModeSet(std::uint8_t /*mode*/) {}
  // The scan code the keyboard sends just before tick `next` runs, if any:
  // the scripted Esc's by default.
  virtual std::optional<std::uint8_t> ScanCodeBefore(std::uint64_t next);

  pc::Machine machine_;
  Console console_;
  output::Trace& trace_;

 private:
  ShowWords words_;
  std::optional<std::uint64_t> esc_at_tick_;
  std::uint16_t last_position_ = 0;
  bool quit_seen_ = false;
};

// How long the scripted Esc stays down, in ticks.
inline constexpr std::uint64_t kEscHoldTicks = 5;

}  // namespace host
