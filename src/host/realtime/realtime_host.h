// src/host/realtime: the real-time host, one class whatever the platform
// under it (platform.h), and the parts it is built of.
//
// The real-time host, on three threads. The timer side (realtime_clock)
// renders the card's sound on the sound device's thread and runs IRQ 0 at
// the exact sample where each tick falls. The show runs on its own thread,
// keeping the display's retrace on the wall clock (wall_pacer); at each
// retrace start it leaves the finished frame in a slot (frame_slot). The
// thread that calls Run keeps the window (realtime_loop.cpp): it presents
// the newest frame from the slot and turns input events into keyboard scan
// codes, pauses, seeks and stop requests. Only that thread calls the
// platform's window; the show's thread wakes it through Platform::Wake. The
// show and the timer side share the machine under the bus lock (bus_lock),
// and the trace's lines of both are written under it, in tick order.
//
// Pausing and seeking: the timer side lets the machine go (fading its sound
// out), and the show's thread has it alone: paused, it waits; seeking, it
// steps the machine on the virtual clock, as the headless host does, to the
// point sought. Then it anchors the wall clock at the machine's time and
// hands the timer side back, which goes on from there, fading in. The show
// starts that way too, its clock let go until its first wait: the machine's
// time stands still at the port prompt, as on the virtual clock, so every
// tick falls on the sample where it falls in the headless show.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/board/play.h"
#include "host/board/program_board.h"
#include "host/realtime/bus_lock.h"
#include "host/realtime/frame_slot.h"
#include "host/realtime/platform.h"
#include "host/realtime/realtime_clock.h"
#include "host/realtime/wall_pacer.h"

namespace host {

class RealtimeHost : public ProgramBoard {
 public:
  // Opens the platform's sound device; without one it says so and the show
  // plays silent, paced by a timer.
  RealtimeHost(const Options& options, output::Trace& trace, ShowWords words, Platform& platform);
  ~RealtimeHost() override;

  // Runs play on the show's thread while this thread keeps the window;
  // returns what play returned. If the display is lost, the show is
  // stopped and, once it has taken its exit path, finish (what the program
  // does after the show, given its status) ends the program from here: the
  // process exits with what finish returns, without a call to the window
  // again.
  int Run(const std::function<int()>& play, const std::function<int(int)>& finish);
  // Run with the show (PlayShow) as play: ending gets the tick the show
  // ended on, before finish is called, and the status Run returns.
  void PlayToEnd(Ending& ending, const std::function<int(int)>& finish);

  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  std::uint8_t In8(std::uint16_t port) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void Halt() override;
  void Checkpoint(std::string_view name) override;

 protected:
  void PressKeys(std::uint64_t tick) override;
  // Only until the first start point is reached: from there on the show
  // met its ticks at the sound device's moments.
  bool OnVirtualClock() const override { return before_start(); }

 private:
  void OnModeSet(std::uint8_t mode) override;
  void ShowFrame(const pc::Retrace& retrace) override;
  [[noreturn]] void EndWithoutDisplay();
  void HoldOrStep();
  bool Holding() const;

  // The window's thread: input, pause and seek keys, and the title that
  // tells where the show is.
  void HandleEvent(const InputEvent& event);
  void TogglePause();
  void AskSeek(SeekKey key);
  std::string Title() const;
  bool PresentNewest();
  void ReportStats(const std::string& presenter) const;

  Options options_;
  Platform& platform_;
  BusLock bus_;
  WallPacer pacer_;
  RealtimeClock clock_;
  FrameSlot slot_;
  std::atomic<bool> graphics_{false};

  std::thread show_;
  int status_ = 0;  // the show's, once it has ended
  std::function<int(int)> finish_;

  std::atomic<bool> paused_{false};
  bool landed_while_paused_ = false;  // the show's thread: a seek's new place is not on show yet
  std::mutex keys_mutex_;
  std::deque<std::uint8_t> keys_;  // scan codes for the keyboard port, one a tick

  // For --stats.
  std::atomic<std::uint64_t> retraces_{0};
  std::uint64_t frames_shown_ = 0;
  std::optional<std::uint64_t> missed_in_first_second_;
};

}  // namespace host
