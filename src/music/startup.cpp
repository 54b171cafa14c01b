/*
 * Brings the player up and takes it down in a fixed order. The port must be known before the card
 * is touched, and the clock is installed last, so that no tick runs on half-filled tables.
 * Stopping removes the clock first, then resets the card.
 */
#include "music/startup.h"

#include "assets/texts.h"
#include "music/clock.h"
#include "music/gus.h"
#include "music/loader.h"
#include "pc/board.h"

namespace music {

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
      // Key '2' gives port 0x220, key '6' gives 0x260.
      GusPort = static_cast<std::uint16_t>(kPortBase + kPortStep * (key - kFirstDigit));
      return;
    }
  }
}

void MusicStart(std::span<const std::uint8_t> module) {
  ModuleImage = module;
  AskGusPort();
  SelectMixRate();
  GusReset();
  pc::PrintString(assets::kLineEnd);
  pc::PrintString(assets::kSettingUpMusic);
  LoadModule(module);
  OrderSlot = kFirstOrderSlot;
  Row = kRowBeforeFirst;
  InstallClock();
}

void MusicStop() {
  RemoveClock();
  GusReset();
}

void ResetMusicState() {
  ResetCardState();
  ResetModuleTables();
  ResetClockState();
}

}  // namespace music
