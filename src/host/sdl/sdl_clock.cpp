#include "host/sdl/sdl_clock.h"

#include <SDL.h>

#include <algorithm>
#include <span>

#include "pc/timing.h"

namespace host {
namespace {
constexpr int kAudioBufferFrames = 512;
constexpr auto kLongestTimerSleep = std::chrono::milliseconds(20);
constexpr std::uint64_t kFadeFrames = pc::kAudioHz / 200;  // 5 ms
}  // namespace

SdlClock::SdlClock(const pc::Machine& machine, pc::Timeline& timeline, BusLock& bus, WallPacer& pacer)
    : machine_(machine), timeline_(timeline), bus_(bus), pacer_(pacer) {}

SdlClock::~SdlClock() {
  if (timer_running_) {
    timer_running_ = false;
    timer_.join();
  }
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool SdlClock::OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(pc::kAudioHz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kAudioBufferFrames;
  want.callback = &SdlClock::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device_ == 0) return false;
  buffer_frames_ = got.samples;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlClock::AudioCallback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SdlClock*>(self)->RenderAudio(reinterpret_cast<std::int16_t*>(stream),
                                            static_cast<std::uint64_t>(bytes) / (2 * sizeof(std::int16_t)));
}

void SdlClock::RenderAudio(std::int16_t* out, std::uint64_t frames) {
  std::span<std::int16_t> stereo(out, 2 * frames);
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

void SdlClock::Release() {
  Phase running = Phase::kRunning;
  phase_.compare_exchange_strong(running, Phase::kReleasing);
}

void SdlClock::TakeBack() {
  faded_in_ = device_ == 0 ? kFadeFrames : 0;
  started_ = false;  // the underrun count starts again
  phase_ = Phase::kRunning;
}

// A linear ramp over the first frames after a take-back (in), or over the
// frames given (out).
void SdlClock::Fade(std::span<std::int16_t> stereo, bool in) {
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

// The device plays at its rate from the first callback on; if it has played
// more than was ever given plus one buffer, it ran dry in between.
void SdlClock::CountUnderruns() {
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t given = timeline_.audio_frames();
  if (!started_) {
    started_ = true;
    played_epoch_ = now;
    played_epoch_frames_ = given;
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - played_epoch_).count();
  const auto played = static_cast<std::uint64_t>(elapsed) * pc::kAudioHz / 1'000'000u;
  if (played > given - played_epoch_frames_ + static_cast<std::uint64_t>(buffer_frames_)) {
    underruns_.fetch_add(1);
    played_epoch_ = now;
    played_epoch_frames_ = given;
  }
}

void SdlClock::StartTimer() {
  timer_running_ = true;
  timer_ = std::thread(&SdlClock::TimerLoop, this);
}

// Sleeps to the next tick's wall time (waking now and then to see whether
// it should stop), then runs every tick that has fallen due. Far behind
// (the process was stopped, the machine suspended) the schedule moves on
// by the time lost instead of replaying the missed ticks at once, as the
// sound device's clock, which stops with the process, does.
void SdlClock::TimerLoop() {
  std::uint64_t lost = 0;  // PIT clocks the schedule has been moved on by
  while (timer_running_) {
    if (phase_.load() != Phase::kRunning) {
      phase_ = Phase::kReleased;  // no sound to fade
      pacer_.NotifyTick();
      std::this_thread::sleep_for(kLongestTimerSleep);
      continue;
    }
    std::uint64_t next_tick = 0;
    {
      BusLock::TimerSide hold(bus_);
      next_tick = machine_.pit.next_irq0();
    }
    std::this_thread::sleep_until(
        std::min(pacer_.WallTime(next_tick + lost), std::chrono::steady_clock::now() + kLongestTimerSleep));
    std::uint64_t due = pacer_.Now() - lost;
    if (due > next_tick + kResyncClocks) {
      lost += due - next_tick;
      due = next_tick;
    }
    int ticks = 0;
    {
      BusLock::TimerSide hold(bus_);
      ticks = timeline_.RunTicksTo(due);
    }
    if (ticks > 0) pacer_.NotifyTick();
  }
}

}  // namespace host
