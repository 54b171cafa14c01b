/*
 * Runs a show on computed time alone: each Halt jumps to the nearer of the next IRQ 0 and retrace
 * edge, and AdvanceTo brings sound and both machine times there before frame or tick is handled.
 */
#include "host/virtual_host.h"

#include <algorithm>
#include <cstdio>

#include "host/stop.h"
#include "pc/timing.h"

namespace host {
namespace {
constexpr std::uint64_t kAudioChunkFrames = 1024;
// A show lasts a little over three minutes; far past that it has hung.
constexpr std::uint64_t kTimeLimit = 15 * 60 * pc::kPitHz;
}  // namespace

VirtualHost::VirtualHost(const Options& options, output::Trace& trace, ShowWords words)
    : HostBoard(options, trace, words), audio_(2 * kAudioChunkFrames) {}

void VirtualHost::AdvanceTo(std::uint64_t t) {
  const std::uint64_t due = pc::AudioFramesBefore(t);
  while (audio_frames_ < due) {
    // With 2500 frames due, the chunks are 1024, 1024 and 452; the buffer holds two samples a
    // frame.
    const std::uint64_t n = std::min(due - audio_frames_, kAudioChunkFrames);
    std::span<std::int16_t> chunk(audio_.data(), static_cast<std::size_t>(2 * n));
    machine_.gf1.Render(chunk);
    if (audio_sink_) audio_sink_(chunk);
    audio_frames_ += n;
  }
  machine_.set_timer_time(t);
  machine_.set_video_time(t);
}

void VirtualHost::Halt() {
  CheckStop();
  const std::uint64_t now = machine_.timer_time();
  if (now > kTimeLimit) {
    std::fputs("corvaxil: the show did not end within fifteen minutes of show time\n", stderr);
    Terminate(1);
  }
  const std::uint64_t irq0 = machine_.pit.next_irq0();
  const std::uint64_t edge = machine_.vga.NextEdgeAfter(now);
  const std::uint64_t t = std::max(now, std::min(irq0, edge));
  AdvanceTo(t);
  // Comes before the tick, so when both fall on the same clock the frame is recorded before the
  // handler can change it.
  if (const auto n = t == edge ? machine_.vga.GraphicsRetraceAt(t) : std::nullopt) {
    trace_.Frame(machine_.ticks(), *n, machine_.vga.frame(), machine_.vga.dac());
    if (frame_sink_) {
      frame_sink_(Retrace{*n, t, machine_.vga.RetraceStart(*n + 1), machine_.ticks(), machine_.vga.frame(),
                          machine_.vga.dac()});
    }
  }
  if (t == irq0) {
    machine_.pit.AcknowledgeIrq0();
    if (machine_.interrupts_enabled()) {
      RunIrq0();
    } else {
      irq0_pending_ = true;
    }
  }
}

void VirtualHost::EnableInterrupts() {
  HostBoard::EnableInterrupts();
  // One flag, not a count: ticks that came while interrupts were off run the handler once. It is
  // cleared first, so the handler starts with nothing pending.
  if (irq0_pending_) {
    irq0_pending_ = false;
    RunIrq0();
  }
}

}  // namespace host
