// The window host's main thread: the event loop. It starts the show on a
// thread of its own, then waits for window events and the show's wake-ups:
// it opens the window when the show sets the graphics mode, presents the
// newest frame from the slot, queues Esc's scan codes for the keyboard
// port, turns a closed window into a stop request, and takes the keys that
// pause and seek, with the window's title telling where the show is while
// it is paused or seeking.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <thread>

#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_window.h"
#include "host/board/stop.h"

namespace host {

void SdlHost::HandleEvent(const SDL_Event& event, SdlWindow& window) {
  if (event.type == SDL_QUIT) RequestStop();
  const bool key = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0;
  if (key && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    {
      std::lock_guard lock(keys_mutex_);
      keys_.push_back(event.type == SDL_KEYDOWN ? pc::kEscMake : pc::kEscBreak);
    }
    // The show can only see Esc while it runs.
    if (event.type == SDL_KEYDOWN && paused_) TogglePause();
  }
  if (key && event.type == SDL_KEYDOWN) HandleKey(event.key.keysym.sym);
  window.Handle(event);
}

void SdlHost::HandleKey(int key) {
  switch (key) {
    case SDLK_SPACE: TogglePause(); break;
    case SDLK_LEFT: AskSeek(SeekKey::kBack); break;
    case SDLK_RIGHT: AskSeek(SeekKey::kOn); break;
    case SDLK_PAGEUP:
    case SDLK_COMMA: AskSeek(SeekKey::kPreviousScene); break;
    case SDLK_PAGEDOWN:
    case SDLK_PERIOD: AskSeek(SeekKey::kNextScene); break;
    case SDLK_HOME: AskSeek(SeekKey::kShowStart); break;
    default: break;
  }
}

void SdlHost::TogglePause() {
  paused_ = !paused_;
  if (paused_) clock_->Release();
  pacer_.NotifyTick();  // the show's wait looks again
}

void SdlHost::AskSeek(SeekKey key) {
  SeekBy(key);
  clock_->Release();
  pacer_.NotifyTick();
}

// While paused or seeking: the scene or phase and the show time.
std::string SdlHost::Title() const {
  const bool seeking = before_start() || seek_pending();
  if (!paused_ && !seeking) return "";
  const Whereabouts where = whereabouts();
  char time[32];
  std::snprintf(time, sizeof time, "%llu:%02llu.%01llu", static_cast<unsigned long long>(where.milliseconds / 60000),
                static_cast<unsigned long long>(where.milliseconds / 1000 % 60),
                static_cast<unsigned long long>(where.milliseconds / 100 % 10));
  std::string title = where.scene.empty() ? std::string("start") : std::string(where.scene);
  title += std::string(" ") + time + (seeking ? ", seeking" : ", paused");
  return title;
}

bool SdlHost::PresentNewest(SdlWindow& window) {
  pc::FrameBuffer frame;
  pc::DacPalette dac;
  if (!slot_.TakeNewest(frame, dac)) return false;
  window.Present(frame, dac);
  return true;
}

int SdlHost::Run(const std::function<int()>& play, const std::function<int(int)>& finish) {
  std::atomic<bool> playing{true};
  finish_ = finish;
  show_ = std::thread([&] {
    status_ = play();
    playing = false;
    WakeWindow();
  });
  running_ = this;
  SdlWindow window(options_);
  bool window_failed = false;
  std::optional<std::chrono::steady_clock::time_point> opened;
  while (playing) {
    WaitForWake(window.handle());
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event, window);
    if (graphics_ && !window.is_open() && !window_failed && !window.Open()) {
      std::fprintf(stderr, "corvaxil: the window could not be opened (%s)\n", SDL_GetError());
      window_failed = true;
      RequestStop();
    }
    if (window.is_open() && !opened) opened = std::chrono::steady_clock::now();
    if (opened && !missed_in_first_second_ && std::chrono::steady_clock::now() - *opened > std::chrono::seconds(1)) {
      const std::uint64_t pictures = slot_.pictures();
      missed_in_first_second_ = pictures - std::min(pictures, frames_shown_);
    }
    if (!graphics_ && window.is_open()) window.Close();
    if (window.is_open()) window.SetStatus(Title());
    if (window.is_open() && PresentNewest(window)) ++frames_shown_;
  }
  show_.join();
  window.Close();
  if (options_.stats) ReportStats(window.presenter());
  if (window_failed && status_ == 0) status_ = 1;
  return status_;
}

void SdlHost::ReportStats(const std::string& presenter) const {
  const std::uint64_t pictures = slot_.pictures();
  std::fprintf(stderr,
               "corvaxil: %llu retraces, %llu new pictures, %llu frames shown, %llu retraces with no new present "
               "(%llu in the window's first second); %s; sound buffer %d frames, %llu underruns\n",
               static_cast<unsigned long long>(retraces_.load()), static_cast<unsigned long long>(pictures),
               static_cast<unsigned long long>(frames_shown_),
               static_cast<unsigned long long>(pictures - std::min(pictures, frames_shown_)),
               static_cast<unsigned long long>(missed_in_first_second_.value_or(0)),
               presenter.empty() ? "no window" : presenter.c_str(), clock_->buffer_frames(),
               static_cast<unsigned long long>(clock_->underruns()));
}

}  // namespace host
