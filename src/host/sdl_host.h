// The real-time host, on three threads. The timer side (sdl_clock) renders
// the card's sound on the sound device's thread and runs IRQ 0 at the exact
// sample where each tick falls. The show runs on its own thread, keeping
// the display's retrace on the wall clock (wall_pacer); at each retrace
// start it leaves the finished frame in a slot (frame_slot). The main
// thread runs the event loop (sdl_event_loop.cpp): it presents the newest
// frame from the slot and turns window events into keyboard scan codes and
// stop requests. The show and the timer side share the machine under the
// bus lock (bus_lock).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/bus_lock.h"
#include "host/frame_slot.h"
#include "host/program_board.h"
#include "host/sdl_clock.h"
#include "host/wall_pacer.h"

union SDL_Event;

namespace host {

class SdlWindow;

class SdlHost : public ProgramBoard {
 public:
  // Opens the display and the sound device; without a display it says so
  // and returns null.
  static std::unique_ptr<SdlHost> Open(const Options& options, output::Trace& trace, ShowWords words);
  ~SdlHost() override;

  // Runs play on the show's thread while this thread keeps the window;
  // returns what play returned.
  int Run(const std::function<int()>& play);

  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  std::uint8_t In8(std::uint16_t port) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void Halt() override;

 private:
  SdlHost(const Options& options, output::Trace& trace, ShowWords words);
  void OnModeSet(std::uint8_t mode) override;
  void ShowFrame(const pc::Retrace& retrace) override;
  void WakeWindow();

  // The event loop.
  void HandleEvent(const SDL_Event& event, SdlWindow& window);
  bool PresentNewest(SdlWindow& window);
  void ReportStats(const std::string& presenter) const;

  Options options_;
  BusLock bus_;
  WallPacer pacer_;
  std::unique_ptr<SdlClock> clock_;
  FrameSlot slot_;
  std::atomic<bool> graphics_{false};
  std::atomic<bool> wake_pending_{false};
  std::uint32_t wake_event_ = 0;

  // For --stats.
  std::atomic<std::uint64_t> retraces_{0};
  std::uint64_t frames_shown_ = 0;
};

}  // namespace host
