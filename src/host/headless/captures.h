// What a headless run writes besides the trace: PNG frames (encoded on
// worker threads), a WAV file of the whole show's sound and a recording. A
// recording starts with the first frame it takes, its sound from that same
// instant, and its sound is made as long as its picture when the show ends
// between two retraces. Every output is opened before the show starts, so
// a path that can't be written stops the program first; the files are put
// in place only once all of them, and the run, have succeeded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/board/options.h"
#include "host/headless/virtual_host.h"
#include "output/png_sequence.h"
#include "output/recorder.h"
#include "output/wav_writer.h"

namespace host {

struct Refusal {
  int status;
  std::string message;
};

class Captures {
 public:
  // Opens every output the options ask for.
  explicit Captures(const Options& options);

  // Why the outputs can't be made: the show must then not start.
  const std::optional<Refusal>& refusal() const { return refusal_; }

  // Takes the host's frames and sound, as far as the options want them.
  void Attach(VirtualHost& host);
  void OnFrame(const pc::Retrace& retrace);
  void OnAudio(std::span<const std::int16_t> stereo);
  // Finishes every file; says on standard error which failed; false if any.
  bool Finish();
  // Puts every finished file in place; says which could not be.
  bool Commit();

  // The retraces the frame options take.
  bool Takes(const pc::Retrace& retrace) const;

 private:

  const Options& options_;
  std::optional<Refusal> refusal_;
  std::unique_ptr<output::WavWriter> wav_;
  std::unique_ptr<output::Recorder> recorder_;
  std::unique_ptr<output::PngSequence> frames_;
  std::uint64_t frames_taken_ = 0;

  // The recording's span in time and the sound sent for it.
  enum class Span { kBefore, kInside, kAfter } span_ = Span::kBefore;
  std::uint64_t first_start_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t audio_frames_sent_ = 0;
};

}  // namespace host
