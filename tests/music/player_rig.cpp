/*
 * Runs the music player against a scripted board. The constructor attaches the board, resets the
 * player's state and queues the port key before Start can reach the prompt. Tick runs the player
 * without rendering sound, and Render draws sound without ticking the player.
 */
#include "player_rig.h"

#include <cstdio>

#include "music/clock.h"
#include "pc/board.h"

namespace music_testing {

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
    : module_(std::move(module)) {
  pc::Attach(&board_);
  music::ResetMusicState();
  board_.keys.push_back(static_cast<std::uint8_t>(port_key));
}

// This body runs before board_ is destroyed, so the board is detached while it still exists.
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

}  // namespace music_testing
