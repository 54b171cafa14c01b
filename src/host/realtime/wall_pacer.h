// The real-time host's show side on the wall clock. The display's time is
// wall time since the start, counted in PIT clocks; the show's Halt waits
// for the next retrace edge, and a tick from the timer side ends the wait
// early. The tick's count is changed and announced under the lock under
// which the wait looks at it, so a tick that comes between the look and
// the sleep still wakes it. The wall clock is injectable for tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/timing.h"

namespace host {

// How far a side may fall behind the wall clock (a stall, a stopped
// process, a suspend) before it skips ahead instead of catching up.
inline constexpr std::uint64_t kResyncClocks = pc::kPitHz / 4;  // a quarter second

class WallClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~WallClock() = default;
  virtual TimePoint Now() = 0;
  // Sleeps on wake, with lock released meanwhile, until notified or deadline.
  virtual void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline) = 0;
};

// The machine's steady clock.
WallClock& SteadyClock();

class WallPacer {
 public:
  explicit WallPacer(WallClock& clock = SteadyClock());

  // PIT clocks since the start, and the wall time of a PIT clock.
  std::uint64_t Now();
  WallClock::TimePoint WallTime(std::uint64_t clocks) const;
  // From now on the wall clock reads `clocks` now: after a pause or a seek.
  void Anchor(std::uint64_t clocks);

  // The show's thread: waits until a tick comes or the wall clock reaches
  // time t.
  void WaitForTickOrTime(std::uint64_t t);
  // The timer side: a tick has run.
  void NotifyTick();

 private:
  WallClock& clock_;
  std::atomic<WallClock::TimePoint::rep> epoch_;  // the wall time of clock 0
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t ticks_ = 0;
};

}  // namespace host
