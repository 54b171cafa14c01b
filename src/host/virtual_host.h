// The headless host: one thread on a virtual clock. Halt moves time to the
// next event (a retrace edge or IRQ 0), rendering the card's sound up to it
// and running the tick there, so every run gives the same frames and samples.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/host_board.h"

namespace host {

// The screen at the start of a retrace in the graphics mode.
struct Retrace {
  std::uint64_t index;       // counted from the mode set
  std::uint64_t start;       // in PIT clocks
  std::uint64_t next_start;  // when the next retrace starts
  std::uint64_t tick;        // timer ticks so far
  const pc::FrameBuffer& frame;
  const pc::DacPalette& dac;
};

class VirtualHost : public HostBoard {
 public:
  // The sound arrives in time order, and all of it that falls before a
  // retrace arrives before that retrace's frame.
  using AudioSink = std::function<void(std::span<const std::int16_t>)>;
  using FrameSink = std::function<void(const Retrace&)>;

  VirtualHost(const Options& options, output::Trace& trace, ShowWords words);

  void set_audio_sink(AudioSink sink) { audio_sink_ = std::move(sink); }
  void set_frame_sink(FrameSink sink) { frame_sink_ = std::move(sink); }

  void Halt() override;
  void EnableInterrupts() override;

 private:
  void AdvanceTo(std::uint64_t t);

  AudioSink audio_sink_;
  FrameSink frame_sink_;
  std::vector<std::int16_t> audio_;
  std::uint64_t audio_frames_ = 0;
  bool irq0_pending_ = false;
};

}  // namespace host
