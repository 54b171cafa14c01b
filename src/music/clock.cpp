#include "music/clock.h"

#include "pc/board.h"

namespace music {

std::atomic<std::uint16_t> MusicPosition{0};
std::atomic<std::uint16_t> FrameFlag{0};
std::atomic<std::uint16_t> QuitFlag{0};

std::uint16_t WaitFrameFlag() {
  for (;;) {
    const std::uint16_t taken = FrameFlag.exchange(0);
    if (taken != 0) return taken;
    pc::Halt();
  }
}

}  // namespace music
