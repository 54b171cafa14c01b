/*
 * Brings SDL up for one window and one sound device and undoes it in reverse. Sound is pulled by
 * SDL through a static callback that finds its object in the user pointer, while a lost display
 * carries no such pointer and is traced through open_.
 */
#include "host/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "host/sdl/sdl_basics.h"
#include "host/sdl/window_system.h"

namespace host {

std::unique_ptr<SdlPlatform> SdlPlatform::Open(const Options& options) {
  window_system::Prepare();
  sdl::PrepareSdl();
  bool video = false;
  {
    window_system::QuietStandardError quiet;
    // The inner block restores standard error before our own message is printed there.
    video = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!video || !sdl::HasDisplay()) {
    std::fprintf(stderr, "corvaxil: no display could be opened (%s); --headless runs without one\n",
                 video ? "no window system" : SDL_GetError());
    if (video) SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform(options));
  // SDL has its connections to the display open now.
  open_ = platform.get();
  // Set after open_, so the handler finds the platform from its first call.
  window_system::OnDisplayLost(&SdlPlatform::DisplayLost);
  return platform;
}

SdlPlatform::SdlPlatform(const Options& options) : window_(options) {}

SdlPlatform::~SdlPlatform() {
  // Sound stops first, since its callback uses this object; the window must go before SDL_Quit.
  CloseSound();
  window_.Close();
  SDL_Quit();
  open_ = nullptr;
}

bool SdlPlatform::OpenSound(Render render) {
  window_system::QuietStandardError quiet;
  // Stored before the device opens, because the callback calls it.
  render_ = std::move(render);
  device_ = sdl::OpenSoundDevice(&SdlPlatform::AudioCallback, this, buffer_frames_);
  return device_ != 0;
}

void SdlPlatform::CloseSound() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlPlatform::AudioCallback(void* self, std::uint8_t* stream, int bytes) {
  // A frame is two 16-bit samples: 4096 bytes make 1024 frames, passed on as 2048 samples.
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
  // Events without a translation are used up here; nullopt means the queue is empty.
  while (SDL_PollEvent(&event) != 0) {
    window_.Handle(event);
    if (const auto input = sdl::TranslateEvent(event)) return input;
  }
  return std::nullopt;
}

// Called on the window's thread (by Xlib): the host's ending, or, with no
// show to end, the program's.
void SdlPlatform::DisplayLost() {
  std::fprintf(stderr, "corvaxil: the display was lost\n");
  if (open_ != nullptr && open_->display_lost_) open_->display_lost_();
  // _Exit runs no destructors or exit handlers, so nothing calls on the lost display again.
  std::_Exit(1);
}

}  // namespace host
