// The real-time host's window thread: the event loop. It starts the show on
// a thread of its own, then waits for input events and the show's wake-ups:
// it opens the window when the show sets the graphics mode, presents the
// newest frame from the slot, queues Esc's scan codes for the keyboard
// port, turns a closed window into a stop request, and takes the keys that
// pause and seek, with the window's title telling where the show is while
// it is paused or seeking.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "host/board/stop.h"
#include "host/realtime/realtime_host.h"

namespace host {

void RealtimeHost::HandleEvent(const InputEvent& event) {
  using Key = InputEvent::Key;
  if (event.kind == InputEvent::Kind::kClose) {
    RequestStop();
    return;
  }
  const bool down = event.kind == InputEvent::Kind::kKeyDown;
  if (event.key == Key::kEscape) {
    {
      std::lock_guard lock(keys_mutex_);
      keys_.push_back(down ? pc::kEscMake : pc::kEscBreak);
    }
    // The show can only see Esc while it runs.
    if (down && paused_) TogglePause();
    return;
  }
  if (!down) return;
  switch (event.key) {
    case Key::kSpace: TogglePause(); break;
    case Key::kLeft: AskSeek(SeekKey::kBack); break;
    case Key::kRight: AskSeek(SeekKey::kOn); break;
    case Key::kPreviousScene: AskSeek(SeekKey::kPreviousScene); break;
    case Key::kNextScene: AskSeek(SeekKey::kNextScene); break;
    case Key::kHome: AskSeek(SeekKey::kShowStart); break;
    case Key::kFullScreen: platform_.ToggleFullscreen(); break;
    default: break;
  }
}

void RealtimeHost::TogglePause() {
  paused_ = !paused_;
  if (paused_) clock_.Release();
  pacer_.NotifyTick();  // the show's wait looks again
}

void RealtimeHost::AskSeek(SeekKey key) {
  SeekBy(key);
  clock_.Release();
  pacer_.NotifyTick();
}

// While paused or seeking: the scene or phase and the show time.
std::string RealtimeHost::Title() const {
  const bool seeking = before_start() || seek_pending();
  if (!paused_ && !seeking) return "";
  const Whereabouts where = whereabouts();
  std::string title = where.scene.empty() ? std::string("start") : std::string(where.scene);
  title += ' ';
  title += ShowTime(where.milliseconds);
  title += seeking ? ", seeking" : ", paused";
  return title;
}

bool RealtimeHost::PresentNewest() {
  pc::FrameBuffer frame;
  pc::DacPalette dac;
  if (!slot_.TakeNewest(frame, dac)) return false;
  platform_.Present(frame, dac);
  return true;
}

int RealtimeHost::Run(const std::function<int()>& play, const std::function<int(int)>& finish) {
  std::atomic<bool> playing{true};
  finish_ = finish;
  platform_.OnDisplayLost([this] { EndWithoutDisplay(); });
  show_ = std::thread([&] {
    status_ = play();
    playing = false;
    platform_.Wake();
  });
  bool window_failed = false;
  std::optional<std::chrono::steady_clock::time_point> opened;
  while (playing) {
    platform_.WaitForEvents();
    while (const auto event = platform_.PollEvent()) HandleEvent(*event);
    if (graphics_ && !platform_.window_open() && !window_failed && !platform_.OpenWindow()) {
      std::fprintf(stderr, "corvaxil: the window could not be opened (%s)\n", platform_.problem().c_str());
      window_failed = true;
      RequestStop();
    }
    if (platform_.window_open() && !opened) opened = std::chrono::steady_clock::now();
    if (opened && !missed_in_first_second_ && std::chrono::steady_clock::now() - *opened > std::chrono::seconds(1)) {
      const std::uint64_t pictures = slot_.pictures();
      missed_in_first_second_ = pictures - std::min(pictures, frames_shown_);
    }
    if (!graphics_ && platform_.window_open()) platform_.CloseWindow();
    if (platform_.window_open()) platform_.SetTitle(Title());
    if (platform_.window_open() && PresentNewest()) ++frames_shown_;
  }
  show_.join();
  const std::string presenter = platform_.presenter();
  platform_.CloseWindow();
  platform_.OnDisplayLost(nullptr);
  if (options_.stats) ReportStats(presenter);
  if (window_failed && status_ == 0) status_ = 1;
  return status_;
}

void RealtimeHost::PlayToEnd(Ending& ending, const std::function<int(int)>& finish) {
  ending.status = Run(
      [&] {
        const Ending played = PlayShow(*this);
        ending.tick = played.tick;
        return played.status;
      },
      finish);
}

void RealtimeHost::ReportStats(const std::string& presenter) const {
  const std::uint64_t pictures = slot_.pictures();
  std::fprintf(stderr,
               "corvaxil: %llu retraces, %llu new pictures, %llu frames shown, %llu retraces with no new present "
               "(%llu in the window's first second); %s; sound buffer %d frames, %llu underruns\n",
               static_cast<unsigned long long>(retraces_.load()), static_cast<unsigned long long>(pictures),
               static_cast<unsigned long long>(frames_shown_),
               static_cast<unsigned long long>(pictures - std::min(pictures, frames_shown_)),
               static_cast<unsigned long long>(missed_in_first_second_.value_or(0)),
               presenter.empty() ? "no window" : presenter.c_str(), clock_.buffer_frames(),
               static_cast<unsigned long long>(clock_.underruns()));
}

}  // namespace host
