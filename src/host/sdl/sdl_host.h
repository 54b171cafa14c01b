// The real-time host, on three threads. The timer side (sdl_clock) renders
// the card's sound on the sound device's thread and runs IRQ 0 at the exact
// sample where each tick falls. The show runs on its own thread, keeping
// the display's retrace on the wall clock (wall_pacer); at each retrace
// start it leaves the finished frame in a slot (frame_slot). The main
// thread runs the event loop (sdl_event_loop.cpp): it presents the newest
// frame from the slot and turns window events into keyboard scan codes and
// stop requests. Only that thread talks to the window system; the show's
// thread wakes it through a descriptor of our own, which it watches beside
// the X connection. The show and the timer side share the machine under
// the bus lock (bus_lock).
//
// Pausing and seeking: the timer side lets the machine go (fading its sound
// out), and the show's thread has it alone: paused, it waits; seeking, it
// steps the machine on the virtual clock, as the headless host does, to the
// point sought. Then it anchors the wall clock at the machine's time and
// hands the timer side back, which goes on from there, fading in.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/realtime/bus_lock.h"
#include "host/realtime/frame_slot.h"
#include "host/board/program_board.h"
#include "host/sdl/sdl_clock.h"
#include "host/realtime/wall_pacer.h"

struct SDL_Window;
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
  // returns what play returned. If the display is lost, the show is
  // stopped and, once it has taken its exit path, finish (what the program
  // does after the show, given its status) ends the program from here: the
  // process exits with what finish returns, without a call to the window
  // system again.
  int Run(const std::function<int()>& play, const std::function<int(int)>& finish);

  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  std::uint8_t In8(std::uint16_t port) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void Halt() override;

 protected:
  void PressKeys(std::uint64_t tick) override;
  // Only until the first start point is reached: from there on the show
  // met its ticks at the sound device's moments.
  bool OnVirtualClock() const override { return before_start(); }

 private:
  SdlHost(const Options& options, output::Trace& trace, ShowWords words);
  void OnModeSet(std::uint8_t mode) override;
  void ShowFrame(const pc::Retrace& retrace) override;
  void WakeWindow();
  void WaitForWake(SDL_Window* window);
  [[noreturn]] static void EndWithoutDisplay();
  void HoldOrStep();
  bool Holding() const;

  // Pause and seek keys, and the title that tells where the show is.
  void HandleKey(int key);
  void TogglePause();
  void AskSeek(SeekKey key);
  std::string Title() const;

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
  int wake_fd_ = -1;  // an eventfd: the show's thread wakes the window's

  static inline SdlHost* running_ = nullptr;  // the one whose show runs, for EndWithoutDisplay
  std::thread show_;
  int status_ = 0;  // the show's, once it has ended
  std::function<int(int)> finish_;

  std::atomic<bool> paused_{false};
  std::mutex keys_mutex_;
  std::deque<std::uint8_t> keys_;  // scan codes for the keyboard port, one a tick

  // For --stats.
  std::atomic<std::uint64_t> retraces_{0};
  std::uint64_t frames_shown_ = 0;
  std::optional<std::uint64_t> missed_in_first_second_;
};

}  // namespace host
