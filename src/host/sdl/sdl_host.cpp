#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/board/stop.h"
#include "host/sdl/x_display.h"
#include "pc/timing.h"

namespace host {
namespace {

// SDL's own log lines (a driver's notices) are not the show's; faults that
// matter are reported from SDL_GetError where they happen.
void DropSdlLog(void*, int, SDL_LogPriority, const char*) {}

// Sound and video back ends print their own complaints straight to the
// standard error while SDL probes them; the one line that matters is ours.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// SDL falls back to a window-less video driver when there is no display;
// that counts as a display only when the user asked for it by name.
bool HasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::strcmp(asked, driver) == 0;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Open(const Options& options, output::Trace& trace, ShowWords words) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_LogSetOutputFunction(&DropSdlLog, nullptr);
  bool video = false;
  {
    QuietStandardError quiet;
    video = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!video || !HasDisplay()) {
    std::fprintf(stderr, "corvaxil: no display could be opened (%s); --headless runs without one\n",
                 video ? "no window system" : SDL_GetError());
    if (video) SDL_Quit();
    return nullptr;
  }
  // SDL has its connections to the X server open now.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) OnXDisplayLost(&SdlHost::EndWithoutDisplay);
  std::unique_ptr<SdlHost> host(new SdlHost(options, trace, words));
  // A show that starts later starts on the virtual clock from power-up.
  if (host->before_start()) host->clock_->StartReleased();
  bool audio = false;
  {
    QuietStandardError quiet;
    audio = host->clock_->OpenAudio();
  }
  if (!audio) {
    std::fprintf(stderr, "corvaxil: no sound device (%s); the show plays silent\n", SDL_GetError());
    host->clock_->StartTimer();
  }
  return host;
}

SdlHost::SdlHost(const Options& options, output::Trace& trace, ShowWords words)
    : ProgramBoard(options, trace, words),
      options_(options),
      clock_(std::make_unique<SdlClock>(machine_, timeline_, bus_, pacer_)),
      wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SdlHost::~SdlHost() {
  clock_.reset();  // the timer side stops before SDL does
  SDL_Quit();
  running_ = nullptr;
  if (wake_fd_ >= 0) close(wake_fd_);
}

void SdlHost::Out8(std::uint16_t port, std::uint8_t value) {
  bus_.Port(port, [&] { machine_.Out8(port, value); });
}

void SdlHost::Out16(std::uint16_t port, std::uint16_t value) {
  bus_.Port(port, [&] { machine_.Out16(port, value); });
}

std::uint8_t SdlHost::In8(std::uint16_t port) {
  return bus_.Port(port, [&] { return machine_.In8(port); });
}

void SdlHost::DisableInterrupts() {
  if (bus_.HoldForShow()) machine_.set_interrupts_enabled(false);
}

void SdlHost::EnableInterrupts() {
  if (!bus_.HeldByShow()) return;
  timeline_.EnableInterrupts();
  bus_.ReleaseForShow();
}

void SdlHost::WakeWindow() {
  const std::uint64_t one = 1;
  if (write(wake_fd_, &one, sizeof one) < 0) return;  // the count is full: a wake is pending anyway
}

// Until a wake or an event on the window's X connection. Without one to
// watch, up to the time between two looks at the window's events.
void SdlHost::WaitForWake(SDL_Window* window) {
  constexpr int kEventLookMilliseconds = 10;
  constexpr int kWatchedLookMilliseconds = 250;  // in case Xlib read events that SDL has not taken
  pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {-1, POLLIN, 0}};
  int timeout = kEventLookMilliseconds;
  if (window != nullptr && (watched[1].fd = XEventDescriptor(window)) >= 0)
    timeout = XEventsAlreadyRead(window) ? 0 : kWatchedLookMilliseconds;
  poll(watched, 2, timeout);
  std::uint64_t count = 0;
  if (read(wake_fd_, &count, sizeof count) < 0) return;  // nothing was pending
}

// Called by Xlib on the window's thread, the only one that talks to X: the
// show takes its exit path as for any stop, then the program ends here.
void SdlHost::EndWithoutDisplay() {
  std::fprintf(stderr, "corvaxil: the display was lost\n");
  SdlHost* host = running_;
  if (host == nullptr) std::_Exit(1);  // no show to end
  RequestStop();
  host->pacer_.NotifyTick();
  if (host->show_.joinable()) host->show_.join();
  host->clock_.reset();  // the sound device closes; no X in that
  const int status = host->finish_(host->status_ == 0 ? 1 : host->status_);
  std::fflush(nullptr);
  std::_Exit(status);
}

void SdlHost::OnModeSet(std::uint8_t mode) {
  graphics_ = mode == 0x13;
  WakeWindow();
}

void SdlHost::ShowFrame(const pc::Retrace& retrace) {
  ProgramBoard::ShowFrame(retrace);
  if (before_start()) return;  // a seek on its way: the picture holds
  retraces_.fetch_add(1);
  if (slot_.Post(retrace.frame, retrace.dac)) WakeWindow();
}

// Keys reach the port one a tick, so that a press and its release that
// come between two ticks are both seen; while a seek is on its way they wait.
void SdlHost::PressKeys(std::uint64_t tick) {
  ProgramBoard::PressKeys(tick);
  if (before_start()) return;
  std::lock_guard lock(keys_mutex_);
  if (keys_.empty()) return;
  machine_.PressScanCode(keys_.front());
  keys_.pop_front();
}

bool SdlHost::Holding() const { return paused_ || seek_pending() || before_start() || !clock_->running(); }

// The show's thread while paused or seeking: it waits for the timer side to
// let the machine go, then waits out the pause or steps the machine to the
// point sought on the virtual clock, then hands the machine back.
void SdlHost::HoldOrStep() {
  constexpr std::uint64_t kLook = pc::kPitHz / 10;  // how often a wait looks again
  if (!clock_->released()) {
    clock_->Release();
    pacer_.WaitForTickOrTime(pacer_.Now() + kLook);
    return;
  }
  if (seek_pending()) TakeSeek();
  if (before_start()) {
    BusLock::TimerSide hold(bus_);
    timeline_.StepTo(timeline_.NextEvent());
    return;
  }
  if (paused_) {
    pacer_.WaitForTickOrTime(pacer_.Now() + kLook);
    return;
  }
  pacer_.Anchor(machine_.timer_time());
  machine_.set_video_time(machine_.timer_time());
  clock_->TakeBack();
  WakeWindow();
}

void SdlHost::Halt() {
  CheckStop();
  if (Holding()) {
    HoldOrStep();
    return;
  }
  const std::uint64_t now = machine_.video_time();
  const std::uint64_t wall = pacer_.Now();
  if (wall > now + kResyncClocks) {
    // Far behind (a stall or a suspend): skip the missed retraces.
    machine_.set_video_time(wall);
    return;
  }
  const std::uint64_t edge = machine_.vga.NextEdgeAfter(now);
  pacer_.WaitForTickOrTime(edge);
  if (pacer_.Now() < edge) return;  // woken by a tick
  timeline_.ReachEdge(edge);
}

}  // namespace host
