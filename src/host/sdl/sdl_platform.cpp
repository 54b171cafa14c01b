#include "host/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/sdl/window_system.h"
#include "pc/timing.h"

namespace host {
namespace {

constexpr int kAudioBufferFrames = 512;

// SDL's own log lines (a driver's notices) are not the show's; faults that
// matter are reported from SDL_GetError where they happen.
void DropSdlLog(void*, int, SDL_LogPriority, const char*) {}

// SDL falls back to a window-less video driver when there is no display;
// that counts as a display only when the user asked for it by name.
bool HasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::strcmp(asked, driver) == 0;
}

// The show's keys; a key held down repeats nothing.
std::optional<InputEvent> Translate(const SDL_Event& event) {
  using Key = InputEvent::Key;
  if (event.type == SDL_QUIT) return InputEvent{InputEvent::Kind::kClose, Key::kOther};
  if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.repeat != 0) return std::nullopt;
  const auto kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::kKeyDown : InputEvent::Kind::kKeyUp;
  if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return InputEvent{kind, Key::kEscape};
  const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
  switch (event.key.keysym.sym) {
    case SDLK_SPACE: return InputEvent{kind, Key::kSpace};
    case SDLK_LEFT: return InputEvent{kind, Key::kLeft};
    case SDLK_RIGHT: return InputEvent{kind, Key::kRight};
    case SDLK_PAGEUP:
    case SDLK_COMMA: return InputEvent{kind, Key::kPreviousScene};
    case SDLK_PAGEDOWN:
    case SDLK_PERIOD: return InputEvent{kind, Key::kNextScene};
    case SDLK_HOME: return InputEvent{kind, Key::kHome};
    case SDLK_F11: return InputEvent{kind, Key::kFullScreen};
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return InputEvent{kind, alt ? Key::kFullScreen : Key::kOther};
    default: return InputEvent{kind, Key::kOther};
  }
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Open(const Options& options) {
  window_system::Prepare();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_LogSetOutputFunction(&DropSdlLog, nullptr);
  bool video = false;
  {
    window_system::QuietStandardError quiet;
    video = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!video || !HasDisplay()) {
    std::fprintf(stderr, "corvaxil: no display could be opened (%s); --headless runs without one\n",
                 video ? "no window system" : SDL_GetError());
    if (video) SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform(options));
  // SDL has its connections to the display open now.
  open_ = platform.get();
  window_system::OnDisplayLost(&SdlPlatform::DisplayLost);
  return platform;
}

SdlPlatform::SdlPlatform(const Options& options) : window_(options) {}

SdlPlatform::~SdlPlatform() {
  CloseSound();
  window_.Close();
  SDL_Quit();
  open_ = nullptr;
}

bool SdlPlatform::OpenSound(Render render) {
  window_system::QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  render_ = std::move(render);
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(pc::kAudioHz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kAudioBufferFrames;
  want.callback = &SdlPlatform::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device_ == 0) return false;
  buffer_frames_ = got.samples;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlPlatform::CloseSound() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlPlatform::AudioCallback(void* self, std::uint8_t* stream, int bytes) {
  const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t));
  static_cast<SdlPlatform*>(self)->render_({reinterpret_cast<std::int16_t*>(stream), 2 * frames});
}

std::string SdlPlatform::problem() const { return SDL_GetError(); }

void SdlPlatform::Wake() { wait_.Wake(); }

void SdlPlatform::WaitForEvents() { wait_.Wait(window_.handle()); }

// The window takes its own events (resizes, exposures, F12's screenshot)
// on the way.
std::optional<InputEvent> SdlPlatform::PollEvent() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    window_.Handle(event);
    if (const auto input = Translate(event)) return input;
  }
  return std::nullopt;
}

// Called on the window's thread (by Xlib): the host's ending, or, with no
// show to end, the program's.
void SdlPlatform::DisplayLost() {
  std::fprintf(stderr, "corvaxil: the display was lost\n");
  if (open_ != nullptr && open_->display_lost_) open_->display_lost_();
  std::_Exit(1);
}

}  // namespace host
