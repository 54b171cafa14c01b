// src/host/sdl: the SDL platform under the real-time host, on X or Windows.
//
// SDL's window (sdl_window), its sound device and its events, and the
// window system under them (window_system, one source a system): the
// window's thread sleeps until a wake or a window event comes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/board/options.h"
#include "host/realtime/platform.h"
#include "host/sdl/sdl_window.h"
#include "host/sdl/window_system.h"

namespace host {

class SdlPlatform : public Platform {
 public:
  // Opens the display; without one it says so and returns null.
  static std::unique_ptr<SdlPlatform> Open(const Options& options);
  ~SdlPlatform() override;

  bool OpenSound(Render render) override;
  void CloseSound() override;
  int sound_buffer_frames() const override { return buffer_frames_; }

  void Wake() override;
  void WaitForEvents() override;
  std::optional<InputEvent> PollEvent() override;

  bool OpenWindow() override { return window_.Open(); }
  void CloseWindow() override { window_.Close(); }
  bool window_open() const override { return window_.is_open(); }
  void Present(const pc::FrameBuffer& frame, const pc::DacPalette& dac) override { window_.Present(frame, dac); }
  void SetTitle(const std::string& status) override { window_.SetStatus(status); }
  void ToggleFullscreen() override { window_.ToggleFullscreen(); }

  std::string problem() const override;
  std::string presenter() const override { return window_.presenter(); }

 private:
  explicit SdlPlatform(const Options& options);
  static void AudioCallback(void* self, std::uint8_t* stream, int bytes);
  [[noreturn]] static void DisplayLost();

  SdlWindow window_;
  window_system::EventWait wait_;
  std::uint32_t device_ = 0;
  int buffer_frames_ = 0;
  Render render_;
  static inline SdlPlatform* open_ = nullptr;  // the one whose display is watched
};

}  // namespace host
