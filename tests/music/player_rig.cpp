#include "player_rig.h"

#include <cstdio>

#include "music/clock.h"
#include "pc/board.h"

namespace music_testing {
namespace {
constexpr std::uint16_t kVoiceSelect = 0x102;
constexpr std::uint16_t kRegisterSelect = 0x103;
constexpr std::uint16_t kDataLow = 0x104;
constexpr std::uint16_t kDataHigh = 0x105;
constexpr std::uint16_t kMemoryData = 0x107;
constexpr std::uint8_t kRead = 0x80;
}  // namespace

std::string Describe(const std::vector<Access>& log) {
  std::string text;
  for (const Access& a : log) {
    char line[32];
    std::snprintf(line, sizeof line, "%c %03X %04X\n", a.kind, a.port, a.value);
    text += line;
  }
  return text;
}

PlayerRig::PlayerRig(std::vector<std::uint8_t> module, char port_key)
    : module_(std::move(module)), board_(options_, trace_, {}) {
  pc::Attach(&board_);
  music::ResetMusicState();
  board_.keys.push_back(static_cast<std::uint8_t>(port_key));
}

PlayerRig::~PlayerRig() { pc::Attach(nullptr); }

void PlayerRig::Start() { music::MusicStart(module_); }

std::vector<std::uint16_t> PlayerRig::Tick(int n) {
  std::vector<std::uint16_t> positions;
  for (int i = 0; i < n; ++i) {
    music::PlayerTick();
    positions.push_back(music::MusicPosition.load());
  }
  return positions;
}

std::vector<std::int16_t> PlayerRig::Render(int frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
  card().Render(out);
  return out;
}

std::uint16_t PlayerRig::VoiceWord(int voice, std::uint8_t reg) {
  card().Write8(kVoiceSelect, static_cast<std::uint8_t>(voice));
  card().Write8(kRegisterSelect, reg | kRead);
  const std::uint8_t low = card().Read8(kDataLow);
  return static_cast<std::uint16_t>(card().Read8(kDataHigh) << 8 | low);
}

std::uint8_t PlayerRig::VoiceByte(int voice, std::uint8_t reg) {
  card().Write8(kVoiceSelect, static_cast<std::uint8_t>(voice));
  card().Write8(kRegisterSelect, reg | kRead);
  return card().Read8(kDataHigh);
}

std::uint32_t PlayerRig::VoiceAddress(int voice, std::uint8_t high_reg) {
  const std::uint32_t high = VoiceWord(voice, high_reg) & 0x1FFF;
  const std::uint32_t low = VoiceWord(voice, static_cast<std::uint8_t>(high_reg + 1));
  return high << 7 | low >> 9;
}

std::uint8_t PlayerRig::CardByte(std::uint32_t address) {
  card().Write8(kRegisterSelect, 0x43);
  card().Write16(kDataLow, static_cast<std::uint16_t>(address));
  card().Write8(kRegisterSelect, 0x44);
  card().Write8(kDataHigh, static_cast<std::uint8_t>(address >> 16));
  return card().Read8(kMemoryData);
}

}  // namespace music_testing
