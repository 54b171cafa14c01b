// The window host's timer side. Pipeline: the sound device's callback is
// the timer: it renders the card's sound through the machine's timeline,
// which runs IRQ 0 at the exact sample where each tick falls, and wakes the
// show's wait. Without a sound device a timer thread on an absolute
// schedule of the wall clock ticks instead, and the show plays silent.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>

#include "host/realtime/bus_lock.h"
#include "host/realtime/wall_pacer.h"
#include "pc/machine.h"
#include "pc/timeline.h"

namespace host {

class SdlClock {
 public:
  SdlClock(const pc::Machine& machine, pc::Timeline& timeline, BusLock& bus, WallPacer& pacer);
  ~SdlClock();
  SdlClock(const SdlClock&) = delete;
  SdlClock& operator=(const SdlClock&) = delete;

  // Opens the sound device and starts it; false if there is none, with
  // SDL_GetError saying why.
  bool OpenAudio();
  // Ticks from a thread of its own, for a host with no sound.
  void StartTimer();

  // Pausing and seeking. Release: the timer side lets the machine go at its
  // next turn, fading the sound out over a few milliseconds of the show's
  // own sound; from then on it plays silence and leaves the machine alone.
  // TakeBack (once released): it goes on from the machine's present time,
  // fading the sound in. Any thread may release; only the show's thread
  // takes back.
  void Release();
  // Released from the start, before the device runs, with nothing rendered.
  void StartReleased() { phase_ = Phase::kReleased; }
  bool released() const { return phase_.load() == Phase::kReleased; }
  bool running() const { return phase_.load() == Phase::kRunning; }
  void TakeBack();

  int buffer_frames() const { return buffer_frames_; }
  std::uint64_t underruns() const { return underruns_.load(); }

 private:
  static void AudioCallback(void* self, std::uint8_t* stream, int bytes);
  void RenderAudio(std::int16_t* out, std::uint64_t frames);
  void CountUnderruns();
  void TimerLoop();
  void Fade(std::span<std::int16_t> stereo, bool in);

  enum class Phase { kRunning, kReleasing, kReleased };
  std::atomic<Phase> phase_{Phase::kRunning};
  std::uint64_t faded_in_ = 0;  // frames of the fade-in played since the last take-back

  const pc::Machine& machine_;
  pc::Timeline& timeline_;
  BusLock& bus_;
  WallPacer& pacer_;

  std::uint32_t device_ = 0;
  int buffer_frames_ = 0;
  std::chrono::steady_clock::time_point played_epoch_;
  std::uint64_t played_epoch_frames_ = 0;
  bool started_ = false;
  std::atomic<std::uint64_t> underruns_{0};

  std::thread timer_;
  std::atomic<bool> timer_running_{false};
};

}  // namespace host
