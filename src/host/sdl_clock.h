// The window host's timer side. Pipeline: the sound device's callback is
// the timer: it renders the card's sound through the machine's timeline,
// which runs IRQ 0 at the exact sample where each tick falls, and wakes the
// show's wait. Without a sound device a timer thread on an absolute
// schedule of the wall clock ticks instead, and the show plays silent.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "host/bus_lock.h"
#include "host/wall_pacer.h"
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

  int buffer_frames() const { return buffer_frames_; }
  std::uint64_t underruns() const { return underruns_.load(); }

 private:
  static void AudioCallback(void* self, std::uint8_t* stream, int bytes);
  void RenderAudio(std::int16_t* out, std::uint64_t frames);
  void CountUnderruns();
  void TimerLoop();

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
