#include "host/sdl_host.h"

#include <SDL.h>

#include <cstdio>

#include "host/png_writer.h"
#include "host/stop.h"
#include "pc/timing.h"

namespace host {
namespace {

constexpr int kAudioBufferFrames = 512;
constexpr const char* kWindowTitle = "CoRVaXiL";
constexpr std::uint64_t kResyncClocks = pc::kPitHz / 4;  // a quarter second behind
thread_local bool in_timer_thread = false;

bool IsVgaPort(std::uint16_t port) {
  return port == pc::port::kDacWriteIndex || port == pc::port::kDacData || port == pc::port::kInputStatus;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Open(const Options& options, Trace& trace, ShowWords words) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "corvaxil: no display could be opened (%s); --headless runs without one\n",
                 SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlHost> host(new SdlHost(options, trace, words));
  if (!host->OpenAudio()) {
    std::fprintf(stderr, "corvaxil: no sound device (%s); the show plays silent\n", SDL_GetError());
    host->timer_running_ = true;
    host->timer_ = std::thread(&SdlHost::TimerLoop, host.get());
  }
  return host;
}

SdlHost::SdlHost(const Options& options, Trace& trace, ShowWords words)
    : HostBoard(options, trace, words), options_(options), epoch_(Clock::now()) {}

SdlHost::~SdlHost() {
  if (timer_running_) {
    timer_running_ = false;
    timer_.join();
  }
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  CloseWindow();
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
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (audio_ == 0) return false;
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

void SdlHost::DisableInterrupts() {
  if (in_timer_thread || interrupts_held_) return;
  bus_.lock();
  interrupts_held_ = true;
  machine_.set_interrupts_enabled(false);
}

void SdlHost::EnableInterrupts() {
  if (in_timer_thread || !interrupts_held_) return;
  machine_.set_interrupts_enabled(true);
  interrupts_held_ = false;
  bus_.unlock();
}

void SdlHost::AudioCallback(void* self, std::uint8_t* stream, int bytes) {
  auto* host = static_cast<SdlHost*>(self);
  host->RenderAudio(reinterpret_cast<std::int16_t*>(stream),
                    static_cast<std::uint64_t>(bytes) / (2 * sizeof(std::int16_t)));
}

void SdlHost::RenderAudio(std::int16_t* out, std::uint64_t frames) {
  in_timer_thread = true;
  bool ticked = false;
  {
    std::lock_guard lock(bus_);
    const std::uint64_t end = audio_frames_ + frames;
    while (audio_frames_ < end) {
      const std::uint64_t irq0 = machine_.pit.next_irq0();
      const std::uint64_t irq_frame = pc::AudioFramesBefore(irq0);
      const std::uint64_t upto = std::min(end, std::max(irq_frame, audio_frames_));
      const auto n = static_cast<std::size_t>(upto - audio_frames_);
      machine_.gf1.Render(std::span<std::int16_t>(out, 2 * n));
      out += 2 * n;
      audio_frames_ = upto;
      if (irq_frame >= end) break;
      machine_.set_timer_time(irq0);
      machine_.pit.AcknowledgeIrq0();
      RunIrq0();
      ticked = true;
    }
    machine_.set_timer_time(pc::AudioFrameTime(audio_frames_));
  }
  in_timer_thread = false;
  if (ticked) {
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
    std::this_thread::sleep_until(std::min(WallTime(irq0), Clock::now() + std::chrono::milliseconds(20)));
    std::lock_guard lock(bus_);
    if (ClocksAt(Clock::now()) < machine_.pit.next_irq0()) continue;
    machine_.set_timer_time(machine_.pit.next_irq0());
    machine_.pit.AcknowledgeIrq0();
    RunIrq0();
    tick_serial_.fetch_add(1);
    wake_.notify_all();
  }
}

void SdlHost::OnModeSet(std::uint8_t mode) {
  if (mode == 0x13) {
    OpenWindow();
  } else {
    CloseWindow();
  }
}

void SdlHost::OpenWindow() {
  if (window_ != nullptr) return;
  const int width = 320 * options_.scale;
  const int height = 240 * options_.scale;
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (window_ == nullptr) return;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_RenderSetLogicalSize(renderer_, 320, 240);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               pc::kScreenWidth, pc::kScreenHeight);
  pixels_.assign(pc::kFrameBytes, 0);
}

void SdlHost::CloseWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlHost::Present() {
  if (texture_ == nullptr) return;
  const pc::FrameBuffer& frame = machine_.vga.frame();
  const pc::DacPalette& dac = machine_.vga.dac();
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000u | (static_cast<std::uint32_t>(DacTo8Bit(dac[3 * i])) << 16) |
                 (static_cast<std::uint32_t>(DacTo8Bit(dac[3 * i + 1])) << 8) | DacTo8Bit(dac[3 * i + 2]);
  }
  for (std::size_t i = 0; i < frame.size(); ++i) pixels_[i] = colours[frame[i]];
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), pc::kScreenWidth * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlHost::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) RequestStop();
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0 &&
        event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
      machine_.PressScanCode(event.type == SDL_KEYDOWN ? pc::kEscMake : pc::kEscBreak);
    }
  }
}

void SdlHost::Halt() {
  PumpEvents();
  CheckStop();
  const std::uint64_t now = machine_.video_time();
  const std::uint64_t wall = ClocksAt(Clock::now());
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
  machine_.set_video_time(edge);
  const std::uint64_t n = machine_.vga.RetraceIndexFrom(edge);
  if (machine_.vga.mode() == 0x13 && machine_.vga.RetraceStart(n) == edge) {
    trace_.Frame(machine_.ticks(), n, machine_.vga.frame(), machine_.vga.dac());
    Present();
  }
}

}  // namespace host
