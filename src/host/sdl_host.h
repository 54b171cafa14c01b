// The real-time host. Pipeline: the audio device's callback is the timer:
// it renders the card's sound and runs IRQ 0 at the exact sample where
// each tick falls. The show runs on its own thread, keeping the display's
// retrace on the wall clock; at each retrace start it leaves the finished
// frame in a slot. The main thread owns the window: it presents the newest
// frame from the slot, waiting for vertical sync if it must, and turns
// window events into keyboard scan codes and stop requests. Without a
// sound device a timer thread on an absolute schedule ticks instead, and
// the show plays silent.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/program_board.h"
#include "pc/vga.h"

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
  using Clock = std::chrono::steady_clock;

  SdlHost(const Options& options, output::Trace& trace, ShowWords words);
  void OnModeSet(std::uint8_t mode) override;
  void ShowFrame(const pc::Retrace& retrace) override;
  void WakeWindow();
  void HandleEvent(const SDL_Event& event, SdlWindow& window);
  bool PresentNewest(SdlWindow& window);
  void ReportStats(const std::string& presenter) const;

  bool OpenAudio();
  static void AudioCallback(void* self, std::uint8_t* stream, int bytes);
  void RenderAudio(std::int16_t* out, std::uint64_t frames);
  void CountUnderruns();
  void TimerLoop();
  Clock::time_point WallTime(std::uint64_t clocks) const;
  std::uint64_t ClocksAt(Clock::time_point t) const;
  bool OwnsBus() const;

  Options options_;
  Clock::time_point epoch_;
  std::mutex bus_;  // the machine's timer side: card, PIT, vectors
  bool interrupts_held_ = false;
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  std::atomic<std::uint64_t> tick_serial_{0};

  std::uint32_t audio_ = 0;  // SDL audio device
  int audio_buffer_frames_ = 0;
  Clock::time_point audio_epoch_;
  std::uint64_t audio_epoch_frames_ = 0;
  bool audio_started_ = false;
  std::thread timer_;
  std::atomic<bool> timer_running_{false};

  // The newest finished frame, from the show's thread to the window's.
  mutable std::mutex slot_mutex_;
  pc::FrameBuffer slot_frame_{};
  pc::DacPalette slot_dac_{};
  std::uint64_t slot_serial_ = 0;
  std::uint64_t shown_serial_ = 0;
  std::atomic<bool> graphics_{false};
  std::atomic<bool> wake_pending_{false};
  std::uint32_t wake_event_ = 0;

  // For --stats.
  std::atomic<std::uint64_t> retraces_{0};
  std::uint64_t frames_shown_ = 0;
  std::atomic<std::uint64_t> underruns_{0};
};

}  // namespace host
