/*
 * Wraps the SDL calls for setup, display detection, key translation and sound. Events become the
 * host's own key events or nothing, and the sound device pulls its samples through the caller's
 * callback. The functions keep no state of their own between calls.
 */
#include "host/sdl/sdl_basics.h"

#include <cstdlib>
#include <cstring>

#include "pc/timing.h"

namespace host::sdl {
namespace {

constexpr int kAudioBufferFrames = 512;

void DropSdlLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void PrepareSdl() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_LogSetOutputFunction(&DropSdlLog, nullptr);
}

bool HasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  // Any other driver counts as real; these two pass only if SDL_VIDEODRIVER equals the driver's
  // name exactly, so a list of drivers does not match.
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::strcmp(asked, driver) == 0;
}

std::optional<InputEvent> TranslateEvent(const SDL_Event& event) {
  using Key = InputEvent::Key;
  if (event.type == SDL_QUIT) return InputEvent{InputEvent::Kind::kClose, Key::kOther};
  // The type is tested before event.key is read, since that union member holds only for key
  // events.
  if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.repeat != 0) return std::nullopt;
  const auto kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::kKeyDown : InputEvent::Kind::kKeyUp;
  // Esc goes by its physical position, whatever the layout; the keys below go by the symbol the
  // layout gives them.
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
    // Enter alone is kOther; with either Alt held it toggles full screen.
    case SDLK_KP_ENTER: return InputEvent{kind, alt ? Key::kFullScreen : Key::kOther};
    default: return InputEvent{kind, Key::kOther};
  }
}

SDL_AudioDeviceID OpenSoundDevice(SDL_AudioCallback callback, void* userdata, int& frames) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(pc::kAudioHz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kAudioBufferFrames;
  want.callback = callback;
  want.userdata = userdata;
  SDL_AudioSpec got{};
  // With no changes allowed, SDL converts to the wanted format itself if the hardware differs, so
  // the callback can rely on it.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device == 0) return 0;
  // A device opens paused, so frames is set before the callback first asks for sound; on failure
  // it stays untouched.
  frames = got.samples;
  SDL_PauseAudioDevice(device, 0);
  return device;
}

}  // namespace host::sdl
