// The real-time host. Pipeline: the audio device's callback is the timer:
// it renders the card's sound and runs IRQ 0 at the exact sample where each
// tick falls. The main thread keeps the display's retrace on the wall clock,
// presents the frame buffer through the DAC at each retrace start and turns
// window events into keyboard scan codes. Without a sound device a timer
// thread on an absolute schedule ticks instead, and the show plays silent.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/host_board.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

class SdlHost : public HostBoard {
 public:
  // Opens the display and the sound device; without a display it says so
  // and returns null.
  static std::unique_ptr<SdlHost> Open(const Options& options, Trace& trace, ShowWords words);
  ~SdlHost() override;

  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  std::uint8_t In8(std::uint16_t port) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void Halt() override;

 private:
  using Clock = std::chrono::steady_clock;

  SdlHost(const Options& options, Trace& trace, ShowWords words);
  void OnModeSet(std::uint8_t mode) override;
  bool OpenAudio();
  static void AudioCallback(void* self, std::uint8_t* stream, int bytes);
  void RenderAudio(std::int16_t* out, std::uint64_t frames);
  void TimerLoop();
  void OpenWindow();
  void CloseWindow();
  void Present();
  void PumpEvents();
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
  std::uint64_t audio_frames_ = 0;
  std::thread timer_;
  std::atomic<bool> timer_running_{false};

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace host
