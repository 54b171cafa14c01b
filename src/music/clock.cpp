#include "music/clock.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "music/loader.h"
#include "music/rows.h"
#include "pc/board.h"

namespace music {

std::atomic<std::uint16_t> MusicPosition{0};
std::atomic<std::uint16_t> FrameFlag{0};
std::atomic<std::uint16_t> QuitFlag{0};

std::uint8_t FrameDivider = 0;
std::uint16_t OrderSlot = kFirstOrderSlot;
std::uint8_t Row = kRowBeforeFirst;
std::uint16_t OrdersLeft = 0;
std::uint8_t Tick = 0;
std::uint8_t Speed = 0;
std::uint8_t PatternDelay = 0;
std::uint16_t PatternPos = 0;
std::array<std::uint8_t, CardVoices> ChannelCommand{};
std::array<std::uint8_t, CardVoices> ChannelInfo{};

namespace {

constexpr std::uint8_t kEscMake = 0x01;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint8_t kTicksPerFramePeriod = 2;

constexpr std::uint8_t kRowsPerPattern = 64;
constexpr std::uint16_t kFirstRowData = 2;  // past the packed pattern's length word
constexpr std::uint8_t kRowBeforeZero = 0xFF;
constexpr std::size_t kLongestPattern = 0x10000;  // PatternPos is 16 bits
constexpr std::uint8_t kPatternBreak = 3;         // C
constexpr std::uint8_t kSpecial = 19;             // S
constexpr std::uint8_t kPatternDelay = 0xE;       // SEx

// PIT channel 0 at 50 ticks a second while the music plays; the standard
// 18.2 Hz square wave and the speaker's tone channel afterwards.
constexpr std::uint16_t kTimerDivisor = 2982950 / Tempo;
constexpr std::uint8_t kChannel0RateGenerator = 0x34;
constexpr std::uint8_t kChannel0SquareWave = 0x36;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;
constexpr std::uint16_t kSpeakerDivisor = 0x0533;
constexpr std::uint8_t kSpeakerBits = 0x03;

pc::InterruptHandler SavedTimerVector = nullptr;

void WriteDivisor(std::uint16_t port, std::uint16_t divisor) {
  pc::Out8(port, static_cast<std::uint8_t>(divisor));
  pc::Out8(port, static_cast<std::uint8_t>(divisor >> 8));
}

void NextOrder() {
  OrderSlot = static_cast<std::uint16_t>(OrderSlot + 2);
  --OrdersLeft;
  PatternPos = kFirstRowData;
}

std::span<const std::uint8_t> CurrentPattern() {
  const std::uint16_t pattern = OrderTable[OrderSlot / 2];
  const std::size_t start = 16u * PatternTable[pattern];
  if (start >= ModuleImage.size()) return {};
  return ModuleImage.subspan(start, std::min(ModuleImage.size() - start, kLongestPattern));
}

// Acts on the row's pattern breaks and pattern delays, once each.
void ScanCommands() {
  for (std::size_t c = 0; c < ChannelCount; ++c) {
    const std::uint8_t info = ChannelInfo[c];
    switch (ChannelCommand[c]) {
      case kPatternBreak:
        // Every break goes to row 0 of the next entry, whatever its row
        // parameter says: the next row's data is always row 0's. Once the
        // song has ended a further break has nowhere to go.
        if (OrdersLeft != 0) {
          NextOrder();
          Row = kRowBeforeZero;
        }
        break;
      case kSpecial:
        if ((info >> 4) == kPatternDelay) PatternDelay = info & 0x0F;
        break;
      default:
        break;
    }
    ChannelCommand[c] = 0;
  }
}

void AdvanceSong() {
  if (++Tick >= Speed) {
    Tick = 0;
    if (PatternDelay != 0) {
      --PatternDelay;
      return;
    }
    if (++Row == kRowsPerPattern) {
      Row = 0;
      NextOrder();
      if (OrdersLeft == 0) return;  // the entry just reached is not played
    }
    PatternPos = DecodeRow(CurrentPattern(), PatternPos);
  }
  ScanCommands();
}

}  // namespace

std::uint16_t WaitFrameFlag() {
  for (;;) {
    const std::uint16_t taken = FrameFlag.exchange(0);
    if (taken != 0) return taken;
    pc::Halt();
  }
}

void PlayerTick() {
  if (pc::In8(pc::port::kKeyboardData) == kEscMake) QuitFlag = kQuitValue;
  // Published before anything moves: the position the previous tick left.
  MusicPosition = static_cast<std::uint16_t>((OrderSlot << 8) + Row);
  if (++FrameDivider >= kTicksPerFramePeriod) {
    FrameDivider = 0;
    FrameFlag.fetch_add(1);
  }
  if (OrdersLeft != 0) AdvanceSong();
  pc::Out8(pc::port::kPicCommand, kEndOfInterrupt);
}

void InstallClock() {
  SavedTimerVector = pc::GetVector(pc::kTimerVector);
  pc::DisableInterrupts();
  pc::SetVector(pc::kTimerVector, &PlayerTick);
  pc::Out8(pc::port::kPitControl, kChannel0RateGenerator);
  WriteDivisor(pc::port::kPitChannel0, kTimerDivisor);
  pc::EnableInterrupts();
}

void RemoveClock() {
  pc::DisableInterrupts();
  pc::SetVector(pc::kTimerVector, SavedTimerVector);
  pc::EnableInterrupts();
  pc::Out8(pc::port::kPitControl, kChannel0SquareWave);
  WriteDivisor(pc::port::kPitChannel0, 0);
  pc::Out8(pc::port::kPitControl, kChannel2SquareWave);
  WriteDivisor(pc::port::kPitChannel2, kSpeakerDivisor);
  const std::uint8_t control = pc::In8(pc::port::kSystemControl);
  pc::Out8(pc::port::kSystemControl, static_cast<std::uint8_t>(control & ~kSpeakerBits));
}

void ResetClockState() {
  MusicPosition = 0;
  FrameFlag = 0;
  QuitFlag = 0;
  FrameDivider = 0;
  OrderSlot = kFirstOrderSlot;
  Row = kRowBeforeFirst;
  OrdersLeft = 0;
  Tick = 0;
  Speed = 0;
  PatternDelay = 0;
  PatternPos = 0;
  ChannelCommand.fill(0);
  ChannelInfo.fill(0);
  SavedTimerVector = nullptr;
}

}  // namespace music
