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
#include "pc/host_board.h"

namespace {

constexpr int kTicks = 3000;
constexpr std::size_t kFramesPerTick = 16;

// The machine's own board with a silent console and no clock.
class FuzzBoard : public pc::HostBoard {
 public:
  std::uint8_t ReadKey() override { return '2'; }
  void PrintString(std::string_view) override {}
  void PrintChar(char) override {}
  [[noreturn]] void Terminate(int status) override { throw pc::Terminated{status}; }
  void Halt() override {}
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
    board.machine().gf1.Render(audio);
  }
  music::MusicStop();
  pc::Attach(nullptr);
  return 0;
}
