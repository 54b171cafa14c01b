/*
 * Converts between wall time and PIT clocks counted from the pacer's creation, and lets one thread
 * sleep until a deadline or until another reports a tick.
 */
#include "host/wall_pacer.h"

#include "pc/timing.h"

namespace host {
namespace {

class Steady : public WallClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline) override {
    wake.wait_until(lock, deadline);
  }
};

}  // namespace

WallClock& SteadyClock() {
  static Steady clock;
  return clock;
}

WallPacer::WallPacer(WallClock& clock) : clock_(clock), epoch_(clock.Now()) {}

std::uint64_t WallPacer::Now() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.Now() - epoch_).count();
  // A time before the epoch gives 0 instead of a huge unsigned count.
  return ns <= 0 ? 0 : static_cast<std::uint64_t>(ns) * pc::kPitHz / 1'000'000'000ull;
}

WallClock::TimePoint WallPacer::WallTime(std::uint64_t clocks) const {
  const auto ns = static_cast<std::int64_t>(clocks * 1'000'000'000ull / pc::kPitHz);
  return epoch_ + std::chrono::nanoseconds(ns);
}

void WallPacer::WaitForTickOrTime(std::uint64_t t) {
  const WallClock::TimePoint deadline = WallTime(t);
  std::unique_lock lock(mutex_);
  // The count tells a tick from a spurious wake, which goes back to waiting.
  const std::uint64_t seen = ticks_;
  while (ticks_ == seen && clock_.Now() < deadline) clock_.WaitUntil(wake_, lock, deadline);
}

void WallPacer::NotifyTick() {
  {
    // Counted under the mutex, so a tick cannot slip in between the waiter's test and its sleep.
    std::lock_guard lock(mutex_);
    ++ticks_;
  }
  wake_.notify_all();
}

}  // namespace host
