// The window host's show-side wait on an injected wall clock that stands
// still, so only a tick can end it before the next edge.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "host/realtime/wall_pacer.h"
#include "pc/timing.h"

namespace {

// Time stands at its start unless a wait runs out. A real bound on each
// wait keeps a lost wakeup from hanging the test: it counts as the wait
// running to its deadline.
class StillClock : public host::WallClock {
 public:
  TimePoint Now() override {
    if (on_look) std::exchange(on_look, nullptr)();
    return now;
  }
  void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline) override {
    if (wake.wait_for(lock, std::chrono::seconds(10)) == std::cv_status::timeout) {
      now = deadline;
      ran_out = true;
    }
  }

  TimePoint now = TimePoint{} + std::chrono::hours(1);
  bool ran_out = false;
  std::function<void()> on_look;  // run once, as the wait looks at the clock
};

TEST(WallPacer, ATickWakesTheShowsWaitBeforeTheNextEdgeEvenBetweenItsLookAndItsSleep) {
  StillClock clock;
  host::WallPacer pacer(clock);
  const std::uint64_t edge = pc::kPitHz / 70;
  std::thread timer_side;
  std::atomic<bool> arrived{false}, ticked{false};
  // The wait has seen no tick and not yet slept: the tick comes now, from
  // the timer side's thread, and is given the moment it would need to slip
  // past. Mended, it waits on the wait's lock instead, so it cannot.
  clock.on_look = [&] {
    timer_side = std::thread([&] {
      arrived = true;
      pacer.NotifyTick();
      ticked = true;
    });
    while (!arrived) std::this_thread::yield();
    for (int i = 0; i < 1000 && !ticked; ++i) std::this_thread::yield();
  };
  pacer.WaitForTickOrTime(edge);
  timer_side.join();
  EXPECT_FALSE(clock.ran_out) << "the wait ran to the edge: the tick was lost";
}

}  // namespace
