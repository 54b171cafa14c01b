/*
 * Plays a show in real time on three threads. The one that calls Run keeps the window and its
 * events, a second runs play, and the sound device's callback, or TimerLoop when there is no
 * sound, moves the timeline on and runs its ticks. The show waits in Halt for a retrace edge or a
 * tick; ShowFrame leaves each changed picture in a slot, from which PresentNewest copies the
 * newest. Ticks run under bus_, the picture is guarded by slot_mutex_, and WakeWindow ends the
 * main thread's event wait.
 */
#include "host/sdl_host.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/sdl_window.h"
#include "host/stop.h"
#include "pc/timing.h"

namespace host {
namespace {

constexpr int kAudioBufferFrames = 512;
constexpr std::uint64_t kResyncClocks = pc::kPitHz / 4;  // a quarter second behind
constexpr int kIdleWaitMilliseconds = 100;
// Set on the thread that runs the ticks, which holds bus_ while they run, so that port calls made
// by a tick's handler do not lock again.
thread_local bool in_timer_thread = false;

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

bool IsVgaPort(std::uint16_t port) {
  return port == pc::port::kDacWriteIndex || port == pc::port::kDacData || port == pc::port::kInputStatus;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Open(const Options& options, output::Trace& trace, ShowWords words) {
  // Set before SDL_Init, which would otherwise put in SDL's own handlers for SIGINT and SIGTERM.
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
  std::unique_ptr<SdlHost> host(new SdlHost(options, trace, words));
  host->wake_event_ = SDL_RegisterEvents(1);
  bool audio = false;
  {
    QuietStandardError quiet;
    audio = host->OpenAudio();
  }
  if (!audio) {
    std::fprintf(stderr, "corvaxil: no sound device (%s); the show plays silent\n", SDL_GetError());
    // Set before the thread starts, or TimerLoop could find it false and end at once.
    host->timer_running_ = true;
    host->timer_ = std::thread(&SdlHost::TimerLoop, host.get());
  }
  return host;
}

SdlHost::SdlHost(const Options& options, output::Trace& trace, ShowWords words)
    : ProgramBoard(options, trace, words), options_(options), epoch_(Clock::now()) {}

SdlHost::~SdlHost() {
  // The timer thread and the sound callback both use this object, so both are ended before its
  // members go. The join can take as long as one 20 ms sleep.
  if (timer_running_) {
    timer_running_ = false;
    timer_.join();
  }
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  SDL_Quit();
}

bool SdlHost::OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(pc::kAudioHz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kAudioBufferFrames;
  want.callback = &SdlHost::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec got{};
  // With no changes allowed (the last 0), SDL converts for the device itself, so the callback gets
  // 16-bit stereo at kAudioHz whatever the device plays.
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (audio_ == 0) return false;
  audio_buffer_frames_ = got.samples;
  // The device opens paused; the buffer size is stored first because the callback reads it.
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

SdlHost::Clock::time_point SdlHost::WallTime(std::uint64_t clocks) const {
  const auto ns = static_cast<std::int64_t>(clocks * 1'000'000'000ull / pc::kPitHz);
  return epoch_ + std::chrono::nanoseconds(ns);
}

std::uint64_t SdlHost::ClocksAt(Clock::time_point t) const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - epoch_).count();
  return ns <= 0 ? 0 : static_cast<std::uint64_t>(ns) * pc::kPitHz / 1'000'000'000ull;
}

// The thread's own flag is tested first, so the timer side does not read interrupts_held_, which
// the show's thread changes.
bool SdlHost::OwnsBus() const { return in_timer_thread || interrupts_held_; }

void SdlHost::Out8(std::uint16_t port, std::uint8_t value) {
  if (IsVgaPort(port) || OwnsBus()) return machine_.Out8(port, value);
  std::lock_guard lock(bus_);
  machine_.Out8(port, value);
}

void SdlHost::Out16(std::uint16_t port, std::uint16_t value) {
  if (OwnsBus()) return machine_.Out16(port, value);
  std::lock_guard lock(bus_);
  machine_.Out16(port, value);
}

std::uint8_t SdlHost::In8(std::uint16_t port) {
  if (IsVgaPort(port) || OwnsBus()) return machine_.In8(port);
  std::lock_guard lock(bus_);
  return machine_.In8(port);
}

// Keeps bus_ locked until EnableInterrupts, so no tick runs in between. Calls do not nest: a
// second one does nothing, and a single EnableInterrupts ends them.
void SdlHost::DisableInterrupts() {
  if (in_timer_thread || interrupts_held_) return;
  bus_.lock();
  interrupts_held_ = true;
  machine_.set_interrupts_enabled(false);
}

void SdlHost::EnableInterrupts() {
  if (in_timer_thread || !interrupts_held_) return;
  // Called with the lock still held and interrupts_held_ still true, so port accesses made from
  // inside it do not lock again.
  timeline_.EnableInterrupts();
  interrupts_held_ = false;
  bus_.unlock();
}

void SdlHost::AudioCallback(void* self, std::uint8_t* stream, int bytes) {
  auto* host = static_cast<SdlHost*>(self);
  host->RenderAudio(reinterpret_cast<std::int16_t*>(stream),
                    static_cast<std::uint64_t>(bytes) / (2 * sizeof(std::int16_t)));
}

// The device plays at its rate from the first callback on; if it has played
// more than was ever given plus one buffer, it ran dry in between.
void SdlHost::CountUnderruns() {
  const Clock::time_point now = Clock::now();
  if (!audio_started_) {
    audio_started_ = true;
    audio_epoch_ = now;
    audio_epoch_frames_ = timeline_.audio_frames();
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - audio_epoch_).count();
  const auto played = static_cast<std::uint64_t>(elapsed) * pc::kAudioHz / 1'000'000u;
  const std::uint64_t given = timeline_.audio_frames() - audio_epoch_frames_;
  // With a 512-frame buffer and 1000 frames given, 1512 played is still in time and 1513 counts as
  // an underrun. The epoch then starts afresh, so one gap is not counted again at the next
  // callbacks.
  if (played > given + static_cast<std::uint64_t>(audio_buffer_frames_)) {
    underruns_.fetch_add(1);
    audio_epoch_ = now;
    audio_epoch_frames_ = timeline_.audio_frames();
  }
}

void SdlHost::RenderAudio(std::int16_t* out, std::uint64_t frames) {
  in_timer_thread = true;
  int ticks = 0;
  {
    std::lock_guard lock(bus_);
    CountUnderruns();
    ticks = timeline_.RenderSound(std::span<std::int16_t>(out, 2 * frames));
  }
  in_timer_thread = false;
  if (ticks > 0) {
    tick_serial_.fetch_add(1);
    wake_.notify_all();
  }
}

void SdlHost::TimerLoop() {
  in_timer_thread = true;
  while (timer_running_) {
    std::uint64_t irq0 = 0;
    {
      std::lock_guard lock(bus_);
      irq0 = machine_.pit.next_irq0();
    }
    // Sleeps without the lock, so the show can use the ports, and for 20 ms at most, so a changed
    // timer rate or the end of the host is noticed: with the tick 50 ms off, it looks again after
    // 20 and 40.
    std::this_thread::sleep_until(std::min(WallTime(irq0), Clock::now() + std::chrono::milliseconds(20)));
    int ticks = 0;
    {
      std::lock_guard lock(bus_);
      ticks = timeline_.RunTicksTo(ClocksAt(Clock::now()));
    }
    if (ticks > 0) {
      tick_serial_.fetch_add(1);
      wake_.notify_all();
    }
  }
}

void SdlHost::WakeWindow() {
  // At most one wake of ours waits in SDL's queue; Run clears the flag.
  if (wake_pending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wake_event_;
  SDL_PushEvent(&event);
}

void SdlHost::OnModeSet(std::uint8_t mode) {
  graphics_ = mode == 0x13;
  WakeWindow();
}

// The scenes draw 25 frames a second against 70 retraces: a retrace that
// brings the picture already handed over neither copies nor wakes.
void SdlHost::ShowFrame(const pc::Retrace& retrace) {
  ProgramBoard::ShowFrame(retrace);
  retraces_.fetch_add(1);
  {
    std::lock_guard lock(slot_mutex_);
    // Serial 0 means the slot is still empty, so the first picture is taken even if it equals the
    // slot's initial content.
    if (slot_serial_ != 0 && slot_frame_ == retrace.frame && slot_dac_ == retrace.dac) return;
    slot_frame_ = retrace.frame;
    slot_dac_ = retrace.dac;
    ++slot_serial_;
  }
  WakeWindow();
}

// Waits for the next retrace edge or tick, whichever comes first, or throws StopRequested. After a
// tick it returns with the edge still ahead, so the caller has to halt again to reach it.
void SdlHost::Halt() {
  CheckStop();
  const std::uint64_t now = machine_.video_time();
  const std::uint64_t wall = ClocksAt(Clock::now());
  // Up to a quarter second behind, the deadlines lie in the past, so the waits return at once and
  // the edges are caught up one per call, about 17 of them at 70 retraces a second.
  if (wall > now + kResyncClocks) {
    // Far behind (a stall or a suspend): skip the missed retraces.
    machine_.set_video_time(wall);
    return;
  }
  const std::uint64_t edge = machine_.vga.NextEdgeAfter(now);
  const std::uint64_t seen = tick_serial_.load();
  {
    std::unique_lock lock(wake_mutex_);
    wake_.wait_until(lock, WallTime(edge), [&] { return tick_serial_.load() != seen; });
  }
  if (ClocksAt(Clock::now()) < edge) return;  // woken by a tick
  timeline_.ReachEdge(edge);
}

void SdlHost::HandleEvent(const SDL_Event& event, SdlWindow& window) {
  if (event.type == SDL_QUIT) RequestStop();
  if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0 &&
      event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    machine_.PressScanCode(event.type == SDL_KEYDOWN ? pc::kEscMake : pc::kEscBreak);
  }
  window.Handle(event);
}

bool SdlHost::PresentNewest(SdlWindow& window) {
  pc::FrameBuffer frame;
  pc::DacPalette dac;
  {
    std::lock_guard lock(slot_mutex_);
    if (slot_serial_ == shown_serial_) return false;
    shown_serial_ = slot_serial_;
    // Copied under the lock and presented outside it, so drawing does not hold up ShowFrame.
    // Pictures in between are skipped: if the serial went from 5 to 8, only 8 is shown.
    frame = slot_frame_;
    dac = slot_dac_;
  }
  window.Present(frame, dac);
  return true;
}

// play must catch what is thrown in it, StopRequested included: an exception leaving the show's
// thread would end the process.
int SdlHost::Run(const std::function<int()>& play) {
  std::atomic<bool> playing{true};
  int status = 0;
  std::thread show([&] {
    status = play();
    playing = false;
    WakeWindow();
  });
  SdlWindow window(options_);
  bool window_failed = false;
  while (playing) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kIdleWaitMilliseconds) != 0) {
      do {
        HandleEvent(event, window);
      } while (SDL_PollEvent(&event) != 0);
    }
    // Cleared before the mode and the slot are looked at, so a later change pushes a new event.
    // Cleared after them, it could swallow the wake for a picture not yet seen, which would then
    // wait for the timeout.
    wake_pending_ = false;
    if (graphics_ && !window.is_open() && !window_failed && !window.Open()) {
      std::fprintf(stderr, "corvaxil: the window could not be opened (%s)\n", SDL_GetError());
      window_failed = true;
      RequestStop();
    }
    if (!graphics_ && window.is_open()) window.Close();
    if (window.is_open() && PresentNewest(window)) ++frames_shown_;
  }
  show.join();
  window.Close();
  if (options_.stats) ReportStats(window.presenter());
  // A failed window turns a status of 0 into 1; any other status from play is kept.
  return window_failed && status == 0 ? 1 : status;
}

void SdlHost::ReportStats(const std::string& presenter) const {
  std::uint64_t pictures = 0;
  {
    std::lock_guard lock(slot_mutex_);
    pictures = slot_serial_;
  }
  std::fprintf(stderr,
               "corvaxil: %llu retraces, %llu new pictures, %llu frames shown, %llu retraces with no new present; "
               "%s; sound buffer %d frames, %llu underruns\n",
               static_cast<unsigned long long>(retraces_.load()), static_cast<unsigned long long>(pictures),
               static_cast<unsigned long long>(frames_shown_),
               static_cast<unsigned long long>(pictures - std::min(pictures, frames_shown_)),
               presenter.empty() ? "no window" : presenter.c_str(), audio_buffer_frames_,
               static_cast<unsigned long long>(underruns_.load()));
}

}  // namespace host
