// The real-time host's timer side. Pipeline: the sound device's render is
// the timer: it renders the card's sound through the machine's timeline,
// which runs IRQ 0 at the exact sample where each tick falls, and wakes the
// show's wait. Without a sound device a timer thread on an absolute
// schedule of the wall clock ticks instead, and the show plays silent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

#include "host/realtime/bus_lock.h"
#include "host/realtime/platform.h"
#include "host/realtime/wall_pacer.h"
#include "pc/machine.h"
#include "pc/timeline.h"

namespace host {

class RealtimeClock {
 public:
  RealtimeClock(const pc::Machine& machine, pc::Timeline& timeline, BusLock& bus, WallPacer& pacer,
                Platform& platform);
  ~RealtimeClock();
  RealtimeClock(const RealtimeClock&) = delete;
  RealtimeClock& operator=(const RealtimeClock&) = delete;

  // Opens the platform's sound device and renders for it; false if there
  // is none, with the platform's problem() saying why.
  bool OpenSound();
  // Ticks from a thread of its own, for a host with no sound.
  void StartTimer();
  // The sound device and the timer thread stop; no tick runs after it.
  void Stop();

  // Pausing and seeking. Release: the timer side lets the machine go at its
  // next turn, fading the sound out over a few milliseconds of the show's
  // own sound; from then on it plays silence and leaves the machine alone.
  // TakeBack (once released): it goes on from the machine's present time,
  // fading the sound in. Any thread may release; only the show's thread
  // takes back. The clock starts released, with nothing rendered: the
  // machine's time stands still until the show first waits, as on the
  // virtual clock.
  void Release();
  bool released() const { return phase_.load() == Phase::kReleased; }
  bool running() const { return phase_.load() == Phase::kRunning; }
  void TakeBack();

  int buffer_frames() const { return platform_.sound_buffer_frames(); }
  std::uint64_t underruns() const { return underruns_.load(); }

 private:
  void RenderSound(std::span<std::int16_t> stereo);
  void CountUnderruns();
  void TimerLoop();
  void Fade(std::span<std::int16_t> stereo, bool in);

  enum class Phase { kRunning, kReleasing, kReleased };
  std::atomic<Phase> phase_{Phase::kReleased};
  std::uint64_t faded_in_ = 0;  // frames of the fade-in played since the last take-back

  const pc::Machine& machine_;
  pc::Timeline& timeline_;
  BusLock& bus_;
  WallPacer& pacer_;
  Platform& platform_;
  WallClock& wall_;

  bool sound_ = false;
  WallClock::TimePoint played_epoch_;
  std::uint64_t played_epoch_frames_ = 0;
  bool started_ = false;
  std::atomic<std::uint64_t> underruns_{0};

  std::thread timer_;
  std::atomic<bool> timer_running_{false};
  std::mutex timer_mutex_;
  std::condition_variable timer_wake_;  // the timer thread's sleep, ended early to stop
  std::uint64_t lost_ = 0;  // PIT clocks the timer's schedule has moved on by since the last take-back
};

}  // namespace host
