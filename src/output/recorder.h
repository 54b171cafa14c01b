// A recording through an ffmpeg process: the screen as raw 320x200 RGB
// frames on one pipe at the display's exact rate, the sound as raw 16-bit
// stereo on another. ffmpeg scales the picture to 4:3 with nearest
// neighbour and encodes both into the file. Both pipes are fed in time
// order and written through one poll loop, so neither can stall the other.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_file.h"

namespace output {

// What a recording is asked to be.
struct VideoSettings {
  std::string path;
  int width = 1280;
  int height = 960;
  int fps = 0;  // 0: the display's own rate
};

// The container of a recording, chosen by the file name's extension.
enum class RecordFormat { kMatroska, kMp4 };
inline std::optional<RecordFormat> RecordFormatOf(std::string_view path) {
  if (path.size() > 4 && path.ends_with(".mkv")) return RecordFormat::kMatroska;
  if (path.size() > 4 && path.ends_with(".mp4")) return RecordFormat::kMp4;
  return std::nullopt;
}

// The ffmpeg program on PATH, if there is one.
std::optional<std::string> FindFfmpeg();

// ffmpeg's arguments for a recording into path (without the program name).
std::vector<std::string> RecordArguments(const VideoSettings& video, const std::string& path);

class Recorder {
 public:
  // Starts ffmpeg; ok() tells whether that worked.
  Recorder(const std::string& ffmpeg, const VideoSettings& settings);
  ~Recorder();  // without Finish, ffmpeg is ended and nothing is left behind
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool ok() const { return child_ > 0 && !failed_; }

  void AppendFrame(std::span<const std::uint8_t> rgb);
  void AppendAudio(std::span<const std::int16_t> stereo);
  // Closes the pipes, waits for ffmpeg and puts the file in place.
  bool Finish();

 private:
  struct Stream {
    int fd = -1;
    std::vector<std::uint8_t> pending;
    std::size_t sent = 0;
    std::size_t left() const { return pending.size() - sent; }
  };
  // Writes until the stream holds no more than `keep` unsent bytes.
  void Drain(Stream& stream, std::size_t keep);
  void Close();
  int Wait();

  OutputFile file_;
  Stream video_;
  Stream audio_;
  pid_t child_ = -1;
  bool failed_ = false;
};

}  // namespace output
