// Any bytes as the module: the player loads them, plays a minute of ticks
// with the card rendering between them, and stops. Nothing may read or
// write outside the module, the tables or card memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "music/clock.h"
#include "music/startup.h"
#include "pc/board.h"
#include "pc/machine.h"

namespace {

constexpr int kTicks = 3000;
constexpr std::size_t kFramesPerTick = 16;

// The emulated PC with no console and no clock of its own.
class FuzzBoard : public pc::Board {
 public:
  void Out8(std::uint16_t port, std::uint8_t value) override { machine.Out8(port, value); }
  void Out16(std::uint16_t port, std::uint16_t value) override { machine.Out16(port, value); }
  std::uint8_t In8(std::uint16_t port) override { return machine.In8(port); }
  pc::FrameBuffer& Video() override { return machine.vga.frame(); }
  void SetVideoMode(std::uint8_t mode) override { machine.SetVideoMode(mode); }
  std::uint8_t ReadKey() override { return '2'; }
  void PrintString(std::string_view) override {}
  void PrintChar(char) override {}
  [[noreturn]] void Terminate(int status) override { throw pc::Terminated{status}; }
  pc::InterruptHandler GetVector(std::uint8_t n) override { return machine.vector(n); }
  void SetVector(std::uint8_t n, pc::InterruptHandler h) override { machine.set_vector(n, h); }
  void DisableInterrupts() override { machine.set_interrupts_enabled(false); }
  void EnableInterrupts() override { machine.set_interrupts_enabled(true); }
  void Halt() override {}

  pc::Machine machine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBoard board;
  pc::Attach(&board);
  music::ResetMusicState();
  music::MusicStart(std::span<const std::uint8_t>(data, size));
  std::array<std::int16_t, 2 * kFramesPerTick> audio{};
  for (int tick = 0; tick < kTicks; ++tick) {
    music::PlayerTick();
    board.machine.gf1.Render(audio);
  }
  music::MusicStop();
  pc::Attach(nullptr);
  return 0;
}
