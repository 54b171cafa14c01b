// The machine's one timeline, for every host. Time counts PIT clocks and
// moves from event to event: IRQ 0 on the PIT's schedule and the edges of
// the retrace bit. The card's sound is rendered up to each IRQ 0 before the
// tick runs, so the tick's register writes take effect at its exact sample.
// An IRQ 0 that falls while interrupts are off is held (one at most, as the
// interrupt controller latches one) and runs when they come back on.
//
// A host on one clock (headless, browser) moves both sides together with
// StepTo, in slices as short as it likes. A real-time host moves the timer
// side from its sound device (RenderSound), or from a timer when it has no
// sound (RunTicksTo), and the display side from its wall clock (ReachEdge).
// Pure: no threads, no OS calls; a host that calls it from two threads
// keeps the two sides apart itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pc/machine.h"

namespace pc {

// The screen at the start of a retrace in the graphics mode.
struct Retrace {
  std::uint64_t index;       // counted from the mode set
  std::uint64_t start;       // in PIT clocks
  std::uint64_t next_start;  // when the next retrace starts
  std::uint64_t tick;        // timer ticks so far
  const FrameBuffer& frame;
  const DacPalette& dac;
};

class Timeline {
 public:
  // What the timeline calls back while it steps.
  class Events {
   public:
    // IRQ 0 is due and interrupts are on: run the tick.
    virtual void RunTick() = 0;
    // The card's sound from StepTo, in time order, interleaved stereo; all
    // of it before a retrace arrives before that retrace's frame.
    virtual void PlaySound(std::span<const std::int16_t> stereo) = 0;
    // A graphics retrace has started.
    virtual void ShowFrame(const Retrace& retrace) = 0;

   protected:
    ~Events() = default;
  };

  // What one step did.
  struct Step {
    std::uint64_t time = 0;                 // the clock after the step
    std::optional<std::uint64_t> retrace;   // a graphics retrace started here
    bool tick = false;                      // IRQ 0 fell here (run, or held)
  };

  Timeline(Machine& machine, Events& events);

  // Back to the machine's power-up, which the caller resets with it.
  void Reset();

  // The first event after the present: IRQ 0 or a retrace edge.
  std::uint64_t NextEvent() const;

  // Both sides on one clock: moves to the next event, or to limit if that
  // comes first, with the sound rendered up to there.
  Step StepTo(std::uint64_t limit);

  // The timer side paced by a sound device: renders the next out.size() / 2
  // frames of sound into out, running each IRQ 0 at the sample where it
  // falls. Returns the ticks run.
  int RenderSound(std::span<std::int16_t> out);
  // The timer side without sound: runs every IRQ 0 due by time t.
  int RunTicksTo(std::uint64_t t);

  // The display side paced by a wall clock that has reached the time of a
  // retrace edge: the number of the graphics retrace that starts there.
  std::optional<std::uint64_t> ReachEdge(std::uint64_t edge);

  // Interrupts back on: a held tick runs now.
  void EnableInterrupts();

  // The sound frames rendered so far.
  std::uint64_t audio_frames() const { return audio_frames_; }

 private:
  void RenderUpTo(std::uint64_t frames);
  void FallIrq0();
  std::optional<std::uint64_t> AnnounceRetrace(std::uint64_t t);

  Machine& machine_;
  Events& events_;
  std::vector<std::int16_t> chunk_;
  std::uint64_t audio_frames_ = 0;  // sound frames rendered so far
  bool irq0_held_ = false;
};

}  // namespace pc
