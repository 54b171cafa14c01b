/*
 * Holds one picture under a mutex, with two counters that tell whether it is new to the taker.
 */
#include "host/realtime/frame_slot.h"

namespace host {

bool FrameSlot::Post(const pc::FrameBuffer& frame, const pc::DacPalette& dac) {
  std::lock_guard lock(mutex_);
  // The first post is accepted even if it equals the zeroed buffers.
  if (posted_ != 0 && frame_ == frame && dac_ == dac) return false;
  frame_ = frame;
  dac_ = dac;
  ++posted_;
  return true;
}

bool FrameSlot::TakeNewest(pc::FrameBuffer& frame, pc::DacPalette& dac) {
  std::lock_guard lock(mutex_);
  if (posted_ == taken_) return false;
  // With posted_ 5 and taken_ 3, one take skips picture 4.
  taken_ = posted_;
  frame = frame_;
  dac = dac_;
  return true;
}

std::uint64_t FrameSlot::pictures() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

}  // namespace host
