/*
 * Converts between the wall clock and PIT clocks through one atomic epoch, the wall time at which
 * the count reads 0. Readings, deadlines and re-anchoring share that epoch, while a separate tick
 * count under a mutex lets a wait end before its deadline.
 */
#include "host/realtime/wall_pacer.h"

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

namespace {
std::chrono::nanoseconds ClocksToNanoseconds(std::uint64_t clocks) {
  // Multiplying before dividing keeps fractions of a second: kPitHz / 2 clocks give about
  // 500,000,000 ns, not 0.
  return std::chrono::nanoseconds(static_cast<std::int64_t>(clocks * 1'000'000'000ull / pc::kPitHz));
}
}  // namespace

WallPacer::WallPacer(WallClock& clock) : clock_(clock), epoch_(clock.Now().time_since_epoch().count()) {}

std::uint64_t WallPacer::Now() {
  const WallClock::TimePoint epoch{WallClock::TimePoint::duration(epoch_.load())};
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.Now() - epoch).count();
  // A time before the epoch reads 0, as a negative count cast to unsigned would become huge.
  return ns <= 0 ? 0 : static_cast<std::uint64_t>(ns) * pc::kPitHz / 1'000'000'000ull;
}

WallClock::TimePoint WallPacer::WallTime(std::uint64_t clocks) const {
  const WallClock::TimePoint epoch{WallClock::TimePoint::duration(epoch_.load())};
  return epoch + ClocksToNanoseconds(clocks);
}

void WallPacer::Anchor(std::uint64_t clocks) {
  const auto epoch = clock_.Now() - ClocksToNanoseconds(clocks);
  epoch_ = std::chrono::duration_cast<WallClock::TimePoint::duration>(epoch.time_since_epoch()).count();
}

void WallPacer::WaitForTickOrTime(std::uint64_t t) {
  // Worked out once, so an Anchor during the wait does not move this deadline.
  const WallClock::TimePoint deadline = WallTime(t);
  std::unique_lock lock(mutex_);
  // Only a tick counted after this point ends the wait early.
  const std::uint64_t seen = ticks_;
  while (ticks_ == seen && clock_.Now() < deadline) clock_.WaitUntil(wake_, lock, deadline);
}

void WallPacer::NotifyTick() {
  {
    std::lock_guard lock(mutex_);
    ++ticks_;
  }
  wake_.notify_all();
}

}  // namespace host
