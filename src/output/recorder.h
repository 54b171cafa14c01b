// A recording through an ffmpeg process: the screen as raw 320x200 RGB
// frames on one pipe at the display's exact rate, the sound as raw 16-bit
// stereo on another. ffmpeg scales the picture to 4:3 with nearest
// neighbour and encodes both into the file. Both pipes are fed in time
// order and written through one poll loop, so neither can stall the other.
// No wait on ffmpeg lasts for ever: an ffmpeg that takes no bytes and uses
// no processor time for a while has stalled, and after a stop request it
// must keep moving to be waited for; a stalled ffmpeg is ended and nothing
// is left behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/ffmpeg_process.h"
#include "output/file_system.h"
#include "output/output_file.h"

namespace output {

// What a recording is asked to be.
struct VideoSettings {
  std::string path;
  int width = 1280;
  int height = 960;
  int fps = 0;  // 0: the display's own rate
};

// The container of a recording, chosen by the file name's extension; a
// name that is only the extension ("dir/.mkv") has none.
enum class RecordFormat { kMatroska, kMp4 };
inline std::optional<RecordFormat> RecordFormatOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(file_system::kSeparators);
  const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (name.size() > 4 && name.ends_with(".mkv")) return RecordFormat::kMatroska;
  if (name.size() > 4 && name.ends_with(".mp4")) return RecordFormat::kMp4;
  return std::nullopt;
}

// The ffmpeg program on PATH, if there is one.
std::optional<std::string> FindFfmpeg();

// ffmpeg's arguments for a recording of video.path written to target, a
// name ffmpeg can't take for a protocol or an option ("file:..." or
// "pipe:N"); without the program name.
std::vector<std::string> RecordArguments(const VideoSettings& video, const std::string& target);

// How long ffmpeg may go without taking a byte or using processor time:
// at all, and once a stop has been asked for.
struct Patience {
  std::chrono::milliseconds stalled{10'000};
  std::chrono::milliseconds stopping{500};
};

class Recorder {
 public:
  // Starts ffmpeg; ok() tells whether that worked. stopping() tells
  // whether a stop was asked for.
  Recorder(const std::string& ffmpeg, const VideoSettings& settings, std::function<bool()> stopping,
           Patience patience = {});
  ~Recorder();  // without Finish, ffmpeg is ended and nothing is left behind
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool ok() const { return process_.started() && !failed_; }
  // Whether the file (or stream) to record into could be opened.
  bool output_opened() const { return file_.problem().empty(); }
  // Why the recording failed; empty while all is well.
  const std::string& problem() const { return problem_; }

  void AppendFrame(std::span<const std::uint8_t> rgb);
  void AppendAudio(std::span<const std::int16_t> stereo);
  // Closes the pipes and waits for ffmpeg to finish the file.
  bool Finish();
  // Puts the finished file in place.
  bool Commit() { return file_.Commit(); }

 private:
  using Clock = std::chrono::steady_clock;

  struct Stream {
    std::vector<std::uint8_t> pending;
    std::size_t sent = 0;
    std::size_t left() const { return pending.size() - sent; }
    std::span<const std::uint8_t> unsent() const { return std::span(pending).subspan(sent); }
  };
  // Feeds both pipes until `stream` holds no more than `keep` unsent bytes.
  void Drain(const Stream& stream, std::size_t keep);
  // False once ffmpeg has been given up on; progress is when it last
  // moved.
  bool StillWaiting(Clock::time_point& progress);
  void Abandon(const std::string& why);
  // ffmpeg's end, or nothing ended if it was given up on.
  FfmpegProcess::Exit Wait();

  OutputFile file_;
  std::function<bool()> stopping_;
  Patience patience_;
  Stream video_;
  Stream audio_;
  FfmpegProcess process_;
  bool failed_ = false;
  std::string problem_;
  std::uint64_t cpu_time_ = 0;  // when last looked at
};

}  // namespace output
