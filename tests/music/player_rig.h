// A headless machine for the player's tests: the scripted board,
// with a log of every port access and interrupt-flag change it sees, a
// scripted port prompt, and helpers that start a module, tick the player
// and read the card back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "music/startup.h"
#include "pc/gf1.h"
#include "support/card_ports.h"
#include "support/show_harness.h"

namespace music_testing {

struct Access {
  char kind;  // 'b' byte out, 'w' word out, 'r' byte in, 'c' interrupts off, 's' interrupts on
  std::uint16_t port;
  std::uint16_t value;
  bool operator==(const Access&) const = default;
};
std::string Describe(const std::vector<Access>& log);

class LoggingBoard : public testing_support::ScriptedBoard {
 public:
  bool logging = false;
  std::vector<Access> log;

  void Out8(std::uint16_t port, std::uint8_t value) override {
    Note({'b', port, value});
    ScriptedBoard::Out8(port, value);
  }
  void Out16(std::uint16_t port, std::uint16_t value) override {
    Note({'w', port, value});
    ScriptedBoard::Out16(port, value);
  }
  std::uint8_t In8(std::uint16_t port) override {
    Note({'r', port, 0});
    return ScriptedBoard::In8(port);
  }
  void DisableInterrupts() override {
    Note({'c', 0, 0});
    ScriptedBoard::DisableInterrupts();
  }
  void EnableInterrupts() override {
    Note({'s', 0, 0});
    ScriptedBoard::EnableInterrupts();
  }

 private:
  void Note(Access access) {
    if (logging) log.push_back(access);
  }
};

class PlayerRig {
 public:
  // The port key answers the prompt: '2' puts the card at 0x220.
  explicit PlayerRig(std::vector<std::uint8_t> module = {}, char port_key = '2');
  ~PlayerRig();
  PlayerRig(const PlayerRig&) = delete;
  PlayerRig& operator=(const PlayerRig&) = delete;

  // MusicStart on the module.
  void Start();
  // Runs the tick handler n times; MusicPosition after each.
  std::vector<std::uint16_t> Tick(int n);
  // Renders n output frames; interleaved left, right.
  std::vector<std::int16_t> Render(int frames);

  // Voice registers, read through the card's ports, and card memory.
  std::uint16_t VoiceWord(int voice, std::uint8_t reg) { return card_ports::ReadWord(card(), voice, reg); }
  std::uint8_t VoiceByte(int voice, std::uint8_t reg) { return card_ports::ReadByte(card(), voice, reg); }
  std::uint32_t VoiceAddress(int voice, std::uint8_t high_reg) { return card_ports::ReadAddress(card(), voice, high_reg); }
  std::uint8_t CardByte(std::uint32_t address) { return card().Peek(address); }

  LoggingBoard& board() { return board_; }
  pc::Gf1& card() { return board_.machine().gf1; }
  std::span<const std::uint8_t> module() const { return module_; }

 private:
  std::vector<std::uint8_t> module_;
  LoggingBoard board_;
};

}  // namespace music_testing
