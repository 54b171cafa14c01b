// The web page as the browser host sees it: a clock that the sound's
// listener sets, a canvas, a text console and the keys. The page's script
// implements it (browser_page_js.cpp); tests put a scripted page in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/board/program_board.h"

namespace host {

class Page {
 public:
  virtual ~Page() = default;

  // Gives the page its turn and returns at its next event: sound played,
  // a key, an animation frame. The show's blocking waits end up here.
  virtual void Wait() = 0;
  // Milliseconds of wall time, for slicing the fast run.
  virtual double NowMs() = 0;
  // The sound frames handed over that the listener has reached.
  virtual std::uint64_t PlayedFrames() = 0;

  // Interleaved stereo at 44,100 Hz, to be played after what came before.
  virtual void Sound(std::span<const std::int16_t> stereo) = 0;
  // 320x200 RGBA, the picture of retrace `retrace` (counted from the mode
  // set); none when it is the picture already shown.
  virtual void Picture(std::span<const std::uint8_t> rgba, std::uint64_t retrace) = 0;
  virtual void Print(std::string_view text) = 0;
  virtual void ModeSet(std::uint8_t mode) = 0;

  // The next keystroke's character code for a key read, and the next scan
  // code for the keyboard port, in the order they came.
  virtual std::optional<std::uint8_t> TakeKey() = 0;
  virtual std::optional<std::uint8_t> TakeScanCode() = 0;
  // The next seek key pressed.
  virtual std::optional<SeekKey> TakeSeekKey() = 0;
  // Drops the sound handed over that the listener has not reached: a seek.
  virtual void DropSound() = 0;
};

}  // namespace host
