/*
 * Runs the show's window, sound and input on SDL. Open brings SDL up or returns nothing, and the
 * destructor takes it down. Present turns palette indices into ARGB in a streaming texture, which
 * the renderer stretches to 4:3. Sound is pulled instead of pushed: SDL's callback asks the stored
 * render function for samples whenever the device wants more. A thread asleep in WaitForEvents is
 * woken by Wake and fetches input through PollEvent.
 */
#include "host/intro/intro_platform.h"

#include <cstdio>

#include "host/sdl/sdl_basics.h"
#include "picture/dac_levels.h"

namespace host {
namespace {

constexpr const char* kWindowTitle = "CoRVaXiL";
// The window at three times 320x240, the screen's 4:3 with its tall pixels.
constexpr int kScale = 3;
constexpr int kLogicalWidth = 320;
constexpr int kLogicalHeight = 240;
// The longest the window's thread sleeps with nothing to wake it.
constexpr int kLongestWaitMs = 100;

}  // namespace

std::unique_ptr<IntroPlatform> IntroPlatform::Open() {
  sdl::PrepareSdl();
  const bool video = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (!video || !sdl::HasDisplay()) {
    std::fprintf(stderr, "corvaxil-64k: no display could be opened (%s)\n", video ? "no window system" : SDL_GetError());
    // No platform exists yet whose destructor would do this, so a started SDL is shut down by
    // hand.
    if (video) SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<IntroPlatform> platform(new IntroPlatform);
  platform->wake_event_ = SDL_RegisterEvents(1);
  return platform;
}

IntroPlatform::~IntroPlatform() {
  // The callback uses this object, so the device goes first; SDL_Quit comes last, once everything
  // made with SDL is released.
  CloseSound();
  CloseWindow();
  SDL_Quit();
}

bool IntroPlatform::OpenSound(Render render) {
  // Stored before the device opens, because the callback may run from then on.
  render_ = std::move(render);
  device_ = sdl::OpenSoundDevice(&IntroPlatform::AudioCallback, this, buffer_frames_);
  return device_ != 0;
}

void IntroPlatform::CloseSound() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void IntroPlatform::AudioCallback(void* self, std::uint8_t* stream, int bytes) {
  // One frame is a left and a right 16-bit sample, 4 bytes: 4096 bytes make 1024 frames, handed on
  // as a span of 2048 samples.
  const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t));
  static_cast<IntroPlatform*>(self)->render_({reinterpret_cast<std::int16_t*>(stream), 2 * frames});
}

// SDL's queue takes events from any thread, and its wait wakes for them.
void IntroPlatform::Wake() {
  SDL_Event event{};
  event.type = wake_event_;
  SDL_PushEvent(&event);
}

// With a null pointer SDL leaves the event in the queue, for PollEvent to fetch.
void IntroPlatform::WaitForEvents() { SDL_WaitEventTimeout(nullptr, kLongestWaitMs); }

// Events with no translation are dropped on the way, so an empty result means the queue has run
// out.
std::optional<InputEvent> IntroPlatform::PollEvent() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (const auto input = sdl::TranslateEvent(event)) return input;
  }
  return std::nullopt;
}

bool IntroPlatform::OpenWindow() {
  if (window_ != nullptr) return true;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLogicalWidth * kScale,
                             kLogicalHeight * kScale, SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    // SDL reads this hint when a texture is created, so it has to precede SDL_CreateTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth,
                                 pc::kScreenHeight);
  }
  // A failure at any of the three steps ends up here, and CloseWindow releases just the parts that
  // were made.
  if (texture_ == nullptr) {
    CloseWindow();
    return false;
  }
  return true;
}

void IntroPlatform::CloseWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void IntroPlatform::Present(const pc::FrameBuffer& frame, const pc::DacPalette& dac) {
  const std::array<std::uint32_t, 256> colours = picture::DacToArgb(dac);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < pc::kScreenWidth; ++x) row[x] = colours[frame[static_cast<std::size_t>(y * pc::kScreenWidth + x)]];
  }
  SDL_UnlockTexture(texture_);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void IntroPlatform::SetTitle(const std::string& status) {
  if (status == status_) return;
  status_ = status;
  SDL_SetWindowTitle(window_, status.empty() ? kWindowTitle : (std::string(kWindowTitle) + ": " + status).c_str());
}

void IntroPlatform::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace host
