// src/host/sdl: the SDL+X11 platform under the real-time host.
//
// SDL's window (sdl_window), its sound device and its events, and the X
// connection under them (x_display): the wake is an eventfd of our own,
// watched beside the X connection, so the window's thread sleeps until
// there is something to do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/board/options.h"
#include "host/realtime/platform.h"
#include "host/sdl/sdl_window.h"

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
  int wake_fd_ = -1;  // an eventfd: any thread wakes the window's
  std::uint32_t device_ = 0;
  int buffer_frames_ = 0;
  Render render_;
  static inline SdlPlatform* open_ = nullptr;  // the one whose X connection is watched
};

}  // namespace host
