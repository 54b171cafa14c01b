// The 64K intro's platform: SDL alone, as small as the show allows. The
// picture goes through SDL's renderer, stretched to 4:3 by nearest
// neighbour; SDL's own event wait sleeps the window's thread. What the full
// program's platform (src/host/sdl) adds on top (its presenters for every
// renderer, screenshots, full screen without a window manager, a display
// lost mid-show taken through the show's exit path) the intro goes without.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/realtime/platform.h"

namespace host {

class IntroPlatform : public Platform {
 public:
  // Opens the display; without one it says so and returns null.
  static std::unique_ptr<IntroPlatform> Open();
  ~IntroPlatform() override;

  bool OpenSound(Render render) override;
  void CloseSound() override;
  int sound_buffer_frames() const override { return buffer_frames_; }

  void Wake() override;
  void WaitForEvents() override;
  std::optional<InputEvent> PollEvent() override;

  bool OpenWindow() override;
  void CloseWindow() override;
  bool window_open() const override { return window_ != nullptr; }
  void Present(const pc::FrameBuffer& frame, const pc::DacPalette& dac) override;
  void SetTitle(const std::string& status) override;
  void ToggleFullscreen() override;

  std::string problem() const override { return SDL_GetError(); }
  std::string presenter() const override { return window_ != nullptr ? "renderer" : ""; }

 private:
  IntroPlatform() = default;
  static void AudioCallback(void* self, std::uint8_t* stream, int bytes);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  int buffer_frames_ = 0;
  Render render_;
  std::uint32_t wake_event_ = 0;
  std::string status_;
};

}  // namespace host
