// The window of the SDL platform, driven from the window's thread only.
// Two ways to put the newest finished frame (indices and DAC) on show,
// chosen by the renderer SDL finds:
// - on a GPU, the texture path: the frame becomes ARGB in a 320x200
//   texture, drawn with nearest neighbour into a texture enlarged by whole
//   factors, drawn with linear filtering into the 4:3 picture rectangle;
//   presentation waits for vertical sync where the driver offers it;
// - where rendering is done on the processor anyway (SDL's software
//   renderer, or OpenGL on Mesa's llvmpipe or softpipe), the surface path:
//   our own scaler draws the same picture straight into the window's
//   pixels, and only the part that changed is sent to the screen.
// Only this thread waits, never the show or the sound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "picture/picture_layout.h"

#include "host/board/options.h"
#include "host/realtime/worker_thread.h"
#include "pc/board.h"
#include "pc/vga.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace host {

class SdlWindow {
 public:
  explicit SdlWindow(const Options& options) : options_(options) {}
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open();  // false with SDL's error if no window could be made
  void Close();
  bool is_open() const { return window_ != nullptr; }
  SDL_Window* handle() const { return window_; }

  void Present(const pc::FrameBuffer& frame, const pc::DacPalette& dac);
  // A few words after the window's name in its title; empty for none.
  void SetStatus(const std::string& status);
  // Which path draws, and on which renderer, for --stats.
  const std::string& presenter() const { return presenter_; }
  // The window's own key (the screenshot) and its resizes.
  void Handle(const SDL_Event& event);
  void ToggleFullscreen();

 private:
  bool OpenRenderer();
  bool UseSurfaceIfSoftware();
  bool UseSurface(const std::string& why);
  void SetFullscreen(bool full);
  bool IsFullscreen() const;
  void SaveScreenshot();
  void Draw();
  void DrawTextures();
  void DrawSurface();
  bool MakePrescaled();

  const Options& options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;     // 320x200, the frame as it is
  SDL_Texture* prescaled_ = nullptr;  // whole-factor enlargement
  int prescale_width_ = 0;
  int prescale_height_ = 0;
  bool covering_ = false;  // laid over the screen by hand, for want of a window manager
  int windowed_x_ = 0;     // where it goes back to from there
  int windowed_y_ = 0;
  int windowed_width_ = 0;
  int windowed_height_ = 0;
  SDL_Surface* surface_ = nullptr;  // the window's own pixels, on the surface path
  int surface_width_ = 0;
  int surface_height_ = 0;
  picture::PictureScaler scaler_;
  std::string presenter_;
  std::string status_;
  pc::FrameBuffer frame_{};  // what is on show, for redraws and screenshots
  pc::DacPalette dac_{};
  WorkerThread screenshots_;  // enlarged and written off the window's thread
};

// The screenshot's name for a time: corvaxil-YYYYMMDD-HHMMSS-mmm.png.
std::string ScreenshotName(std::int64_t unix_milliseconds);

// Screenshots are 4:3 with every source pixel an exact 5x6 block.
inline constexpr int kScreenshotWidth = 1600;
inline constexpr int kScreenshotHeight = 1200;

}  // namespace host
