// The newest finished frame, from the show's thread to the window's. The
// scenes draw 25 pictures a second against 70 retraces: a retrace that
// brings the picture already in the slot changes nothing.
#pragma once

#include <cstdint>
#include <mutex>

#include "pc/board.h"
#include "pc/vga.h"

namespace host {

class FrameSlot {
 public:
  // The show's thread: false if the slot holds this picture already.
  bool Post(const pc::FrameBuffer& frame, const pc::DacPalette& dac);
  // The window's thread: the newest picture, if one came since the last take.
  bool TakeNewest(pc::FrameBuffer& frame, pc::DacPalette& dac);
  // The pictures posted so far.
  std::uint64_t pictures() const;

 private:
  mutable std::mutex mutex_;
  pc::FrameBuffer frame_{};
  pc::DacPalette dac_{};
  std::uint64_t posted_ = 0;
  std::uint64_t taken_ = 0;
};

}  // namespace host
