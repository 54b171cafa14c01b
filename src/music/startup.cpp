#include "music/startup.h"

#include "assets/texts.h"
#include "pc/board.h"

namespace music {

std::uint16_t GusPort = 0;

namespace {
constexpr std::uint8_t kFirstDigit = '0';
constexpr std::uint8_t kLastDigit = '6';
constexpr std::uint16_t kPortBase = 0x200;
constexpr std::uint16_t kPortStep = 0x10;
}  // namespace

void AskGusPort() {
  for (;;) {
    pc::PrintString(assets::kPortPrompt);
    const std::uint8_t key = pc::ReadKey();
    if (key >= kFirstDigit && key <= kLastDigit) {
      GusPort = static_cast<std::uint16_t>(kPortBase + kPortStep * (key - kFirstDigit));
      return;
    }
  }
}

void MusicStart(std::span<const std::uint8_t> /*module*/) { AskGusPort(); }

void MusicStop() {}

}  // namespace music
