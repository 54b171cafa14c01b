// A headless machine for tests: the virtual host attached as the show's
// board, the show's state reset, and an optional scripted timer tick in
// place of the music player (so a test can drive MusicPosition, FrameFlag
// and QuitFlag tick by tick).
#pragma once

#include <cstdint>
#include <functional>

#include "app/show.h"
#include "host/options.h"
#include "host/trace.h"
#include "host/virtual_host.h"
#include "music/clock.h"
#include "pc/board.h"

namespace testing_support {

class ShowHarness {
 public:
  using TickScript = std::function<void(std::uint64_t tick)>;

  explicit ShowHarness(host::Options options = {}) : options_(std::move(options)), board_(options_, trace_, {}) {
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
    pc::SetVector(pc::kTimerVector, [] {
      ++Ticks();
      if (Script()) Script()(Ticks());
      pc::Out8(pc::port::kPicCommand, 0x20);
    });
    pc::Out8(pc::port::kPitControl, 0x34);
    pc::Out8(pc::port::kPitChannel0, 0x37);
    pc::Out8(pc::port::kPitChannel0, 0x5D);
  }

  // A tick that publishes a frame period every second tick, as the player does.
  static void CountFramePeriod(std::uint64_t tick) {
    if (tick % 2 == 0) music::FrameFlag.fetch_add(1);
  }

  host::VirtualHost& board() { return board_; }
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

  host::Options options_;
  host::Trace trace_;
  host::VirtualHost board_;
};

}  // namespace testing_support
