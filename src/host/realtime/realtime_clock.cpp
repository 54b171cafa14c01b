#include "host/realtime/realtime_clock.h"

#include <algorithm>
#include <chrono>

#include "pc/timing.h"

namespace host {
namespace {
constexpr auto kLongestTimerSleep = std::chrono::milliseconds(20);
constexpr std::uint64_t kFadeFrames = pc::kAudioHz / 200;  // 5 ms
}  // namespace

RealtimeClock::RealtimeClock(const pc::Machine& machine, pc::Timeline& timeline, BusLock& bus, WallPacer& pacer,
                             Platform& platform)
    : machine_(machine), timeline_(timeline), bus_(bus), pacer_(pacer), platform_(platform), wall_(platform.clock()) {}

RealtimeClock::~RealtimeClock() { Stop(); }

bool RealtimeClock::OpenSound() {
  sound_ = platform_.OpenSound([this](std::span<std::int16_t> stereo) { RenderSound(stereo); });
  return sound_;
}

void RealtimeClock::Stop() {
  if (timer_running_) {
    {
      std::lock_guard lock(timer_mutex_);
      timer_running_ = false;
    }
    timer_wake_.notify_all();
    timer_.join();
  }
  if (sound_) platform_.CloseSound();
  sound_ = false;
}

void RealtimeClock::RenderSound(std::span<std::int16_t> stereo) {
  const std::uint64_t frames = stereo.size() / 2;
  if (phase_.load() == Phase::kReleased) {
    std::fill(stereo.begin(), stereo.end(), std::int16_t{0});
    return;
  }
  int ticks = 0;
  bool releasing = false;
  {
    BusLock::TimerSide hold(bus_);
    releasing = phase_.load() == Phase::kReleasing;
    if (releasing) {
      // The fade's frames are the show's own; the rest is silence.
      const std::span<std::int16_t> fade = stereo.first(2 * std::min(frames, kFadeFrames));
      ticks = timeline_.RenderSound(fade);
      Fade(fade, false);
      std::fill(stereo.begin() + static_cast<std::ptrdiff_t>(fade.size()), stereo.end(), std::int16_t{0});
      phase_ = Phase::kReleased;
    } else {
      CountUnderruns();
      ticks = timeline_.RenderSound(stereo);
      Fade(stereo, true);
    }
  }
  if (ticks > 0 || releasing) pacer_.NotifyTick();
}

void RealtimeClock::Release() {
  Phase running = Phase::kRunning;
  phase_.compare_exchange_strong(running, Phase::kReleasing);
}

void RealtimeClock::TakeBack() {
  faded_in_ = sound_ ? 0 : kFadeFrames;
  started_ = false;  // the underrun count starts again
  lost_ = 0;         // the pacer is anchored at the machine's time anew
  phase_ = Phase::kRunning;
}

// A linear ramp over the first frames after a take-back (in), or over the
// frames given (out).
void RealtimeClock::Fade(std::span<std::int16_t> stereo, bool in) {
  const std::uint64_t frames = stereo.size() / 2;
  for (std::uint64_t i = 0; i < frames; ++i) {
    std::uint64_t gain = 0;
    if (in) {
      if (faded_in_ >= kFadeFrames) return;
      gain = faded_in_++;
    } else {
      gain = kFadeFrames * (frames - 1 - i) / frames;
    }
    for (std::uint64_t c = 0; c < 2; ++c) {
      std::int16_t& s = stereo[static_cast<std::size_t>(2 * i + c)];
      s = static_cast<std::int16_t>(s * static_cast<std::int64_t>(gain) / static_cast<std::int64_t>(kFadeFrames));
    }
  }
}

// The device plays at its rate from the first render on; if it has played
// more than was ever given plus one buffer, it ran dry in between.
void RealtimeClock::CountUnderruns() {
  const auto now = wall_.Now();
  const std::uint64_t given = timeline_.audio_frames();
  if (!started_) {
    started_ = true;
    played_epoch_ = now;
    played_epoch_frames_ = given;
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - played_epoch_).count();
  const auto played = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed, 0)) * pc::kAudioHz / 1'000'000u;
  if (played > given - played_epoch_frames_ + static_cast<std::uint64_t>(buffer_frames())) {
    underruns_.fetch_add(1);
    played_epoch_ = now;
    played_epoch_frames_ = given;
  }
}

void RealtimeClock::StartTimer() {
  timer_running_ = true;
  timer_ = std::thread(&RealtimeClock::TimerLoop, this);
}

// Sleeps to the next tick's wall time (waking now and then to see whether
// it should stop), then runs every tick that has fallen due. Far behind
// (the process was stopped, the machine suspended) the schedule moves on
// by the time lost instead of replaying the missed ticks at once, as the
// sound device's clock, which stops with the process, does.
void RealtimeClock::TimerLoop() {
  const auto sleep_until = [&](WallClock::TimePoint deadline) {
    std::unique_lock lock(timer_mutex_);
    if (timer_running_) wall_.WaitUntil(timer_wake_, lock, deadline);
  };
  while (timer_running_) {
    if (phase_.load() != Phase::kRunning) {
      phase_ = Phase::kReleased;  // no sound to fade
      pacer_.NotifyTick();
      sleep_until(wall_.Now() + kLongestTimerSleep);
      continue;
    }
    std::uint64_t next_tick = 0;
    {
      BusLock::TimerSide hold(bus_);
      next_tick = machine_.pit.next_irq0();
    }
    sleep_until(std::min(pacer_.WallTime(next_tick + lost_), wall_.Now() + kLongestTimerSleep));
    const std::uint64_t now = pacer_.Now();
    std::uint64_t due = now - std::min(now, lost_);
    if (due > next_tick + kResyncClocks) {
      lost_ += due - next_tick;
      due = next_tick;
    }
    int ticks = 0;
    {
      BusLock::TimerSide hold(bus_);
      if (phase_.load() == Phase::kRunning) ticks = timeline_.RunTicksTo(due);
    }
    if (ticks > 0) pacer_.NotifyTick();
  }
}

}  // namespace host
