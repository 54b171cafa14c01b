/*
 * Saves a run's pictures and sound as PNG files, a WAV file and an ffmpeg recording, whichever the
 * options ask for. The constructor opens the outputs or notes a refusal, and Attach hooks the
 * host's sinks to OnFrame and OnAudio. Those share span_, which limits the recording to one
 * unbroken stretch of retraces with the sound made during it. Finish then completes the outputs,
 * and Commit puts the sound and the recording in place under their names.
 */
#include "host/headless/captures.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "host/board/stop.h"
#include "picture/dac_levels.h"
#include "pc/timing.h"

namespace host {
namespace {
constexpr int kUnwritable = 2;
constexpr int kMissingTool = 1;

void Say(const std::string& what) { std::fprintf(stderr, "corvaxil: %s\n", what.c_str()); }

std::string Because(const std::string& problem) { return problem.empty() ? "" : ": " + problem; }

// PNG frames keep the screen's palette indices beside the palette; the recorder gets plain RGB
// instead.
output::IndexedPicture ScreenPicture(const pc::Retrace& retrace) {
  return {pc::kScreenWidth, pc::kScreenHeight, {retrace.frame.begin(), retrace.frame.end()},
          picture::DacToRgb(retrace.dac)};
}

// Two of the outputs named for one file, if any: the options that name them.
std::optional<std::pair<const char*, const char*>> SharedOutput(const Options& options) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--trace", &options.trace_path}, {"--wav", &options.wav_path}, {"--record", &options.record_path}};
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    for (std::size_t k = i + 1; k < std::size(outputs); ++k) {
      const std::string& a = *outputs[i].second;
      const std::string& b = *outputs[k].second;
      // The trace is first in the table, so its "-" for standard output can only turn up as a, and
      // is no file to clash with.
      if (!a.empty() && !b.empty() && a != "-" && output::SameOutputFile(a, b))
        return std::pair{outputs[i].first, outputs[k].first};
    }
  }
  return std::nullopt;
}

}  // namespace

// The first problem sets refusal_ and returns, leaving the later outputs unmade. The shared-name
// check comes before any writer exists, so two writers are never set up on one file.
Captures::Captures(const Options& options) : options_(options) {
  if (const auto shared = SharedOutput(options)) {
    refusal_ = Refusal{kUnwritable, std::string(shared->first) + " and " + shared->second + " name the same file"};
    return;
  }
  if (!options.frames_dir.empty() && !output::IsWritableFolder(options.frames_dir)) {
    refusal_ = Refusal{kUnwritable, "cannot write frames into '" + options.frames_dir + "'"};
    return;
  }
  if (!options.frames_dir.empty()) frames_ = std::make_unique<output::PngSequence>();
  if (!options.wav_path.empty()) {
    wav_ = std::make_unique<output::WavWriter>(options.wav_path);
    if (!wav_->ok()) {
      refusal_ = Refusal{kUnwritable, "cannot write the sound to '" + options.wav_path + "'" + Because(wav_->problem())};
      return;
    }
  }
  if (!options.record_path.empty()) {
    const auto ffmpeg = output::FindFfmpeg();
    if (!ffmpeg) {
      refusal_ = Refusal{kMissingTool, "--record needs the ffmpeg program, which is not on PATH"};
      return;
    }
    recorder_ = std::make_unique<output::Recorder>(
        *ffmpeg,
        output::VideoSettings{options.record_path, options.capture_size.width, options.capture_size.height,
                              options.capture_fps},
        &StopWasRequested);
    // Asking output_opened first tells a file that cannot be written (status 2) from an ffmpeg
    // that did not start (status 1).
    if (!recorder_->output_opened()) {
      refusal_ = Refusal{kUnwritable,
                         "cannot write the recording to '" + options.record_path + "'" + Because(recorder_->problem())};
    } else if (!recorder_->ok()) {
      refusal_ = Refusal{kMissingTool, "ffmpeg could not be started for --record" + Because(recorder_->problem())};
    }
  }
}

// The sinks hold this pointer, so the Captures object must stay put and alive for as long as the
// host may call them.
void Captures::Attach(VirtualHost& host) {
  if (wav_ || recorder_) host.set_audio_sink([this](std::span<const std::int16_t> s) { OnAudio(s); });
  if (recorder_ || !options_.frames_dir.empty()) host.set_frame_sink([this](const pc::Retrace& r) { OnFrame(r); });
}

// Both bounds are inclusive and a missing one is open: from 100 to 200 takes ticks 100 and 200,
// but not 201.
bool Captures::Takes(const pc::Retrace& retrace) const {
  return (!options_.frames_from || retrace.tick >= *options_.frames_from) &&
         (!options_.frames_to || retrace.tick <= *options_.frames_to);
}

void Captures::OnFrame(const pc::Retrace& retrace) {
  const bool taken = Takes(retrace);
  if (!taken) {
    // The first retrace out of range after a taken one closes the recording for good; kAfter never
    // goes back to kInside.
    if (span_ == Span::kInside) span_ = Span::kAfter;
    return;
  }
  if (frames_) {
    // Six digits are a minimum: index 42 gives "/000042.png". Even a 20-digit index needs only 26
    // bytes with the closing zero.
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(retrace.index));
    // Counted before the write is tried, so that zero in Finish means no retrace was in range, not
    // that writing failed.
    ++frames_taken_;
    // Every later frame would fail the same way: the run ends at the first.
    if (frames_->failed() || !frames_->Add(options_.frames_dir + name, ScreenPicture(retrace))) RequestStop();
  }
  if (recorder_ && span_ != Span::kAfter) {
    if (span_ == Span::kBefore) {
      span_ = Span::kInside;
      // Kept with end_, which moves on with each frame, to work out in Finish how much sound the
      // pictures need.
      first_start_ = retrace.start;
    }
    end_ = retrace.next_start;
    recorder_->AppendFrame(picture::ScreenToRgb(retrace.frame, retrace.dac));
  }
}

void Captures::OnAudio(std::span<const std::int16_t> stereo) {
  if (wav_) wav_->Append(stereo);
  // Sound made before the first recorded retrace is left out, so the recording's sound does not
  // start ahead of its pictures. The WAV file takes everything.
  if (recorder_ && span_ == Span::kInside) {
    recorder_->AppendAudio(stereo);
    audio_frames_sent_ += stereo.size() / 2;
  }
}

// Each failure is reported and the rest still goes on, so one bad output does not keep the others
// from being completed.
bool Captures::Finish() {
  bool ok = true;
  auto fail = [&](const std::string& what) {
    Say(what);
    ok = false;
  };
  if (frames_ && !frames_->Finish()) {
    fail("frames could not be written into '" + options_.frames_dir + "': " + frames_->problem());
  } else if (frames_ && frames_taken_ == 0) {
    fail("no retrace fell between the ticks asked for; nothing was written into '" + options_.frames_dir + "'");
  }
  if (wav_ && !wav_->Finish()) fail("the sound could not be written to '" + options_.wav_path + "'" + Because(wav_->problem()));
  if (recorder_ && span_ == Span::kBefore) {
    fail("the recording took no frames; '" + options_.record_path + "' was not written");
  } else if (recorder_) {
    {
      // The show ended inside the last frame's time: its sound is made silent to its end.
      const std::uint64_t due = pc::AudioFramesBefore(end_) - pc::AudioFramesBefore(first_start_);
      // With 1,000 frames due and 900 sent, 100 silent frames are added, which is 200 zero
      // samples. The comparison also keeps the unsigned subtraction from wrapping when more was
      // sent than is due; the surplus stays.
      if (due > audio_frames_sent_) recorder_->AppendAudio(std::vector<std::int16_t>(2 * (due - audio_frames_sent_), 0));
    }
    if (!recorder_->Finish()) {
      fail("the recording could not be written to '" + options_.record_path + "'" + Because(recorder_->problem()));
    }
  }
  return ok;
}

// Both outputs are tried even if the first fails. The PNG frames have no step here, since they are
// written straight into their folder's paths.
bool Captures::Commit() {
  bool ok = true;
  if (wav_ && !wav_->Commit()) {
    Say("the sound could not be put in place as '" + options_.wav_path + "'" + Because(wav_->problem()));
    ok = false;
  }
  if (recorder_ && !recorder_->Commit()) {
    Say("the recording could not be put in place as '" + options_.record_path + "'");
    ok = false;
  }
  return ok;
}

}  // namespace host
