// The platform under a real-time host: all a host on a sound device and a
// wall clock needs of the operating system, and nothing of the show. A new
// platform implements this class in one file (sdl/sdl_platform.cpp is one;
// tests/host/scripted_platform.h drives the host in tests).
//
// Threads: the sound device calls its render function from a thread of its
// own; Wake comes from any thread; every other call comes from the thread
// that runs RealtimeHost::Run, which keeps the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "host/realtime/wall_pacer.h"
#include "pc/board.h"
#include "pc/vga.h"

namespace host {

// What the user did, as the host needs it: the show's keys, pressed and
// released, and the window closed. A platform maps its own keys onto these
// (Page Up and `,` are kPreviousScene; F11 and Alt+Enter kFullScreen).
struct InputEvent {
  enum class Kind { kKeyDown, kKeyUp, kClose };
  enum class Key { kOther, kEscape, kSpace, kLeft, kRight, kPreviousScene, kNextScene, kHome, kFullScreen };
  Kind kind = Kind::kKeyDown;
  Key key = Key::kOther;
};

class Platform {
 public:
  // Fills a buffer with interleaved 16-bit stereo at 44,100 Hz.
  using Render = std::function<void(std::span<std::int16_t> stereo)>;

  virtual ~Platform() = default;

  // Opens the sound device, which from then on calls render for every
  // buffer it plays; false if there is none, with problem() saying why.
  virtual bool OpenSound(Render render) = 0;
  // Once it returns, render is not called again.
  virtual void CloseSound() = 0;
  // The device's buffer in frames, for --stats; 0 without a device.
  virtual int sound_buffer_frames() const = 0;

  // Ends a WaitForEvents now or soon; any thread.
  virtual void Wake() = 0;
  // Sleeps until a Wake, an input event or a look at the window is due.
  virtual void WaitForEvents() = 0;
  // The next input event that came, if any.
  virtual std::optional<InputEvent> PollEvent() = 0;

  // The window, open while the show is in its graphics mode; false if it
  // can't be made, with problem() saying why.
  virtual bool OpenWindow() = 0;
  virtual void CloseWindow() = 0;
  virtual bool window_open() const = 0;
  // The screen through its DAC: 320x200 indices and 256 6-bit RGB levels.
  virtual void Present(const pc::FrameBuffer& frame, const pc::DacPalette& dac) = 0;
  // A few words after the window's name in its title; empty for none.
  virtual void SetTitle(const std::string& status) = 0;
  virtual void ToggleFullscreen() = 0;

  virtual std::string problem() const = 0;
  // How the window draws, for --stats; empty without a window.
  virtual std::string presenter() const = 0;
  // The wall clock the host keeps the show's pace by.
  virtual WallClock& clock() { return SteadyClock(); }

  // What to do when the display goes away under the window; it does not
  // return. Set by the host while its show runs.
  void OnDisplayLost(std::function<void()> end) { display_lost_ = std::move(end); }

 protected:
  std::function<void()> display_lost_;
};

}  // namespace host
