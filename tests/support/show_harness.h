// A headless machine for tests: the machine's own board, on one clock as
// the headless host runs it, attached with the show's state reset. The
// board can stand in for the user (scripted keys), keep the console text,
// record the show's checkpoints, hand on its retraces,
// and run a scripted 50 Hz tick in place of the music player, so a test
// drives MusicPosition, FrameFlag and QuitFlag tick by tick. Once a script
// is installed, the show's own attempts to take the timer vector are held
// back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/show.h"
#include "music/clock.h"
#include "pc/board.h"
#include "pc/host_board.h"

namespace testing_support {

class ScriptedBoard : public pc::HostBoard {
 public:
  struct Mark {
    std::string name;
    std::uint16_t position;
    std::uint64_t tick;
  };

  std::deque<std::uint8_t> keys;  // keystrokes for ReadKey; none left ends the input
  std::string console;            // everything printed
  std::vector<Mark> marks;        // checkpoints with the position they saw
  bool script_holds_timer = false;
  std::function<void(std::string_view)> on_checkpoint;  // called at each checkpoint
  std::function<void(const pc::Retrace&)> on_frame;     // called at each graphics retrace
  std::function<void(std::span<const std::int16_t>)> on_sound;  // the card's sound as it is rendered

  std::uint8_t ReadKey() override {
    if (keys.empty()) Terminate(1);
    const std::uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  void PrintString(std::string_view text) override { console.append(text); }
  void PrintChar(char c) override { console.push_back(c); }
  [[noreturn]] void Terminate(int status) override { throw pc::Terminated{status}; }
  void SetVector(std::uint8_t n, pc::InterruptHandler h) override {
    if (n == pc::kTimerVector && script_holds_timer) return;
    HostBoard::SetVector(n, h);
  }
  void Checkpoint(std::string_view name) override {
    marks.push_back({std::string(name), music::MusicPosition.load(), machine_.ticks()});
    if (on_checkpoint) on_checkpoint(name);
  }

 protected:
  void ShowFrame(const pc::Retrace& retrace) override {
    if (on_frame) on_frame(retrace);
  }
  void PlaySound(std::span<const std::int16_t> stereo) override {
    if (on_sound) on_sound(stereo);
  }
};

class ShowHarness {
 public:
  using TickScript = std::function<void(std::uint64_t tick)>;

  ShowHarness() {
    pc::Attach(&board_);
    app::ResetShowState();
  }
  ~ShowHarness() {
    pc::Attach(nullptr);
    Script() = nullptr;
  }
  ShowHarness(const ShowHarness&) = delete;
  ShowHarness& operator=(const ShowHarness&) = delete;

  // Runs script on every tick of a 50 Hz timer (the show's own rate).
  void InstallTick(TickScript script) {
    Script() = std::move(script);
    Ticks() = 0;
    board_.script_holds_timer = false;
    pc::SetVector(pc::kTimerVector, [] {
      ++Ticks();
      if (Script()) Script()(Ticks());
      pc::Out8(pc::port::kPicCommand, 0x20);
    });
    board_.script_holds_timer = true;
    pc::Out8(pc::port::kPitControl, 0x34);
    pc::Out8(pc::port::kPitChannel0, 0x37);
    pc::Out8(pc::port::kPitChannel0, 0x5D);
  }

  // A tick that publishes a frame period every second tick, as the player does.
  static void CountFramePeriod(std::uint64_t tick) {
    if (tick % 2 == 0) music::FrameFlag.fetch_add(1);
  }

  // Runs a routine that ends the program; returns its exit status.
  template <typename Routine>
  static int ExitStatusOf(Routine&& routine) {
    try {
      routine();
    } catch (const pc::Terminated& end) {
      return end.status;
    }
    return -1;
  }

  ScriptedBoard& board() { return board_; }
  pc::Machine& machine() { return board_.machine(); }

 private:
  static TickScript& Script() {
    static TickScript script;
    return script;
  }
  static std::uint64_t& Ticks() {
    static std::uint64_t ticks = 0;
    return ticks;
  }

  ScriptedBoard board_;
};

}  // namespace testing_support
