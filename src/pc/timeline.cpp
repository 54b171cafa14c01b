/*
 * Moves the machine's clocks to the next IRQ 0 or retrace edge and calls the host back there.
 * StepTo moves both clocks, RenderSound and RunTicksTo the timer's, ReachEdge the display's. Their
 * IRQ 0s all pass through FallIrq0, which runs the tick or holds it for EnableInterrupts.
 */
#include "pc/timeline.h"

#include <algorithm>

#include "pc/timing.h"

namespace pc {
namespace {
constexpr std::uint64_t kChunkFrames = 1024;
}

Timeline::Timeline(Machine& machine, Events& events) : machine_(machine), events_(events), chunk_(2 * kChunkFrames) {}

void Timeline::Reset() {
  audio_frames_ = 0;
  irq0_held_ = false;
}

std::uint64_t Timeline::NextEvent() const {
  const std::uint64_t now = machine_.timer_time();
  return std::max(now, std::min(machine_.pit.next_irq0(), machine_.vga.NextEdgeAfter(now)));
}

Timeline::Step Timeline::StepTo(std::uint64_t limit) {
  const std::uint64_t now = machine_.timer_time();
  const std::uint64_t irq0 = machine_.pit.next_irq0();
  const std::uint64_t edge = machine_.vga.NextEdgeAfter(now);
  const std::uint64_t t = std::max(now, std::min({irq0, edge, limit}));
  RenderUpTo(AudioFramesBefore(t));
  machine_.set_timer_time(t);
  machine_.set_video_time(t);
  Step step;
  step.time = t;
  // If both events share a clock, the finished screen is shown before the tick can draw over it.
  if (t == edge) step.retrace = AnnounceRetrace(t);
  if (t == irq0) {
    FallIrq0();
    step.tick = true;
  }
  return step;
}

void Timeline::RenderUpTo(std::uint64_t frames) {
  while (audio_frames_ < frames) {
    // Long steps are cut to the buffer's size; the next piece overwrites it, so PlaySound must use
    // or copy its span at once.
    const std::uint64_t n = std::min(frames - audio_frames_, kChunkFrames);
    const std::span<std::int16_t> chunk(chunk_.data(), static_cast<std::size_t>(2 * n));
    machine_.gf1.Render(chunk);
    events_.PlaySound(chunk);
    audio_frames_ += n;
  }
}

int Timeline::RenderSound(std::span<std::int16_t> out) {
  int ticks = 0;
  const std::uint64_t end = audio_frames_ + out.size() / 2;
  while (audio_frames_ < end) {
    // Read afresh each turn, as the tick may have loaded a new divisor.
    const std::uint64_t irq0 = machine_.pit.next_irq0();
    const std::uint64_t irq_frame = AudioFramesBefore(irq0);
    // The max keeps n from wrapping below zero when an IRQ 0 lies before the present frame. An IRQ
    // 0 at clock 4096 gives frame 152, so frames 0 to 151 sound before its tick.
    const std::uint64_t upto = std::min(end, std::max(irq_frame, audio_frames_));
    const auto n = static_cast<std::size_t>(upto - audio_frames_);
    machine_.gf1.Render(out.first(2 * n));
    out = out.subspan(2 * n);
    audio_frames_ = upto;
    // A tick due exactly at the buffer's end waits for the next call, which runs it before
    // rendering anything.
    if (irq_frame >= end) break;
    machine_.set_timer_time(irq0);
    FallIrq0();
    ++ticks;
  }
  machine_.set_timer_time(AudioFrameTime(audio_frames_));
  return ticks;
}

int Timeline::RunTicksTo(std::uint64_t t) {
  int ticks = 0;
  while (machine_.pit.next_irq0() <= t) {
    machine_.set_timer_time(machine_.pit.next_irq0());
    FallIrq0();
    ++ticks;
  }
  return ticks;
}

std::optional<std::uint64_t> Timeline::ReachEdge(std::uint64_t edge) {
  machine_.set_video_time(edge);
  return AnnounceRetrace(edge);
}

void Timeline::EnableInterrupts() {
  machine_.set_interrupts_enabled(true);
  if (irq0_held_) {
    // Cleared first, or a handler that enables interrupts itself would run the held tick again.
    irq0_held_ = false;
    events_.RunTick();
  }
}

void Timeline::FallIrq0() {
  // Moved on before the tick, so a divisor the handler loads sets the next time without a further
  // period being added.
  machine_.pit.AcknowledgeIrq0();
  if (machine_.interrupts_enabled()) {
    events_.RunTick();
  } else {
    irq0_held_ = true;
  }
}

std::optional<std::uint64_t> Timeline::AnnounceRetrace(std::uint64_t t) {
  const auto n = machine_.vga.GraphicsRetraceAt(t);
  if (n) {
    events_.ShowFrame(Retrace{*n, t, machine_.vga.RetraceStart(*n + 1), machine_.ticks(), machine_.vga.frame(),
                          machine_.vga.dac()});
  }
  return n;
}

}  // namespace pc
