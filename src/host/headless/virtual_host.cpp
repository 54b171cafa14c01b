#include "host/headless/virtual_host.h"

#include <cstdio>

#include "host/board/stop.h"
#include "pc/timing.h"

namespace host {
namespace {
// A show lasts a little over three minutes; far past that it has hung.
constexpr std::uint64_t kTimeLimit = 15 * 60 * pc::kPitHz;
}  // namespace

std::uint64_t VirtualHost::Pace(std::uint64_t next_event) {
  CheckStop();
  if (seek_pending()) TakeSeek();
  if (machine_.timer_time() > kTimeLimit) {
    std::fputs("corvaxil: the show did not end within fifteen minutes of show time\n", stderr);
    Terminate(1);
  }
  return next_event;
}

void VirtualHost::PlaySound(std::span<const std::int16_t> stereo) {
  if (audio_sink_ && !before_start()) audio_sink_(stereo);
}

void VirtualHost::ShowFrame(const pc::Retrace& retrace) {
  ProgramBoard::ShowFrame(retrace);
  if (frame_sink_ && !before_start()) frame_sink_(retrace);
}

}  // namespace host
