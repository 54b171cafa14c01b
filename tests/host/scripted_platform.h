// A platform for the real-time host in tests, in lock step with the show.
// Each WaitForEvents is one step: it lets the show's thread (and the timer
// thread, without sound) run until all of them sleep on the scripted wall
// clock again, runs the test's script, moves the clock on by one sound
// buffer and plays that buffer, as a sound device would. The show thus
// sees a deterministic world: time moves only between its waits, and the
// keys the script gives are handled before it runs again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/board/stop.h"
#include "host/realtime/platform.h"
#include "output/trace.h"
#include "pc/timing.h"

namespace host_tests {

// Wall time that moves only when the driver says; the threads that wait on
// it park until the driver's next turn.
class ScriptedClock : public host::WallClock {
 public:
  TimePoint Now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void WaitUntil(std::condition_variable&, std::unique_lock<std::mutex>& lock, TimePoint) override {
    lock.unlock();
    {
      std::unique_lock own(mutex_);
      const std::uint64_t entry = turn_;
      ++parked_;
      parked_changed_.notify_all();
      turn_changed_.wait(own, [&] { return turn_ != entry || finished_; });
    }
    lock.lock();
  }

  void Advance(std::chrono::nanoseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  // The parked threads go on.
  void NextTurn() {
    std::lock_guard lock(mutex_);
    ++turn_;
    parked_ = 0;
    turn_changed_.notify_all();
  }
  // Until `threads` threads park in this turn, or done() says no more will.
  void AwaitParked(int threads, const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    while (parked_ < threads && !done()) parked_changed_.wait_for(lock, std::chrono::milliseconds(1));
  }
  // From now on nobody parks: the host is closing.
  void Finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    turn_changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable parked_changed_;
  std::condition_variable turn_changed_;
  TimePoint now_{std::chrono::hours(1)};
  std::uint64_t turn_ = 0;
  int parked_ = 0;
  bool finished_ = false;
};

class ScriptedPlatform : public host::Platform {
 public:
  static constexpr int kBufferFrames = 512;

  // Runs at each step with the show at rest, before the step's buffer plays.
  std::function<void(int step)> script;
  bool has_sound = true;
  // Buffers the device plays before the show is run: a user at the prompt.
  int prompt_buffers = 0;
  // A show still running after this many steps is stopped.
  int step_limit = 40'000;

  std::vector<std::int16_t> sound;  // every buffer played, in order
  struct Title {
    int step;
    std::string text;
  };
  std::vector<Title> titles;
  struct Picture {
    int step;
    std::uint32_t crc;
  };
  std::vector<Picture> pictures;
  int fullscreen_toggles = 0;

  ScriptedClock& scripted_clock() { return clock_; }
  int step() const { return step_; }
  void Press(host::InputEvent::Key key) {
    events_.push_back({host::InputEvent::Kind::kKeyDown, key});
    events_.push_back({host::InputEvent::Kind::kKeyUp, key});
  }
  void Send(host::InputEvent event) { events_.push_back(event); }
  void PlayBuffers(int count) {
    for (int i = 0; i < count; ++i) PlayBuffer();
  }
  // Called by the show's thread as its play ends.
  void ShowEnded() {
    std::lock_guard lock(ended_mutex_);
    ended_ = true;
  }

  bool OpenSound(Render render) override {
    if (!has_sound) return false;
    render_ = std::move(render);
    return true;
  }
  void CloseSound() override { render_ = nullptr; }
  int sound_buffer_frames() const override { return render_ ? kBufferFrames : 0; }

  void Wake() override {}
  void WaitForEvents() override {
    clock_.NextTurn();
    clock_.AwaitParked(has_sound ? 1 : 2, [&] { return Ended(); });
    if (Ended()) return;
    ++step_;
    if (step_ == step_limit) host::RequestStop();
    if (script) script(step_);
    PlayBuffer();
  }
  std::optional<host::InputEvent> PollEvent() override {
    if (events_.empty()) return std::nullopt;
    const host::InputEvent event = events_.front();
    events_.pop_front();
    return event;
  }

  bool OpenWindow() override { return window_open_ = true; }
  void CloseWindow() override { window_open_ = false; }
  bool window_open() const override { return window_open_; }
  void Present(const pc::FrameBuffer& frame, const pc::DacPalette& dac) override {
    pictures.push_back({step_, output::ScreenCrc(frame, dac)});
  }
  void SetTitle(const std::string& status) override {
    if (titles.empty() || titles.back().text != status) titles.push_back({step_, status});
  }
  void ToggleFullscreen() override { ++fullscreen_toggles; }
  std::string problem() const override { return "scripted"; }
  std::string presenter() const override { return "scripted"; }
  host::WallClock& clock() override { return clock_; }

 private:
  bool Ended() {
    std::lock_guard lock(ended_mutex_);
    return ended_;
  }
  // One buffer's time passes, and the device plays it.
  void PlayBuffer() {
    played_frames_ += kBufferFrames;
    const auto now = std::chrono::nanoseconds(played_frames_ * 1'000'000'000 / pc::kAudioHz);
    clock_.Advance(now - clock_time_);
    clock_time_ = now;
    if (!render_) return;
    std::vector<std::int16_t> buffer(2 * kBufferFrames);
    render_(buffer);
    sound.insert(sound.end(), buffer.begin(), buffer.end());
  }

  ScriptedClock clock_;
  Render render_;
  std::deque<host::InputEvent> events_;
  bool window_open_ = false;
  int step_ = 0;
  std::uint64_t played_frames_ = 0;
  std::chrono::nanoseconds clock_time_{0};
  std::mutex ended_mutex_;
  bool ended_ = false;
};

}  // namespace host_tests
