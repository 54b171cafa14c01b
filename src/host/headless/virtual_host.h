// src/host/headless: the one-clock host on its virtual clock, and the files it captures.
//
// The headless host: one thread on a virtual clock, the machine's timeline
// stepped from event to event as fast as the machine goes, so every run
// gives the same frames and samples. Its outputs are the trace and the
// sinks the captures attach.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "host/board/program_board.h"

namespace host {

class VirtualHost : public ProgramBoard {
 public:
  // The sound arrives in time order, and all of it that falls before a
  // retrace arrives before that retrace's frame.
  using AudioSink = std::function<void(std::span<const std::int16_t>)>;
  using FrameSink = std::function<void(const pc::Retrace&)>;

  using ProgramBoard::ProgramBoard;

  void set_audio_sink(AudioSink sink) { audio_sink_ = std::move(sink); }
  void set_frame_sink(FrameSink sink) { frame_sink_ = std::move(sink); }

 protected:
  // No pacing: a stop request or a hung show ends the run.
  std::uint64_t Pace(std::uint64_t next_event) override;
  void PlaySound(std::span<const std::int16_t> stereo) override;
  void ShowFrame(const pc::Retrace& retrace) override;

 private:
  AudioSink audio_sink_;
  FrameSink frame_sink_;
};

}  // namespace host
