/*
 * Feeds raw frames and sound to an ffmpeg process and sees it through to a finished file. The
 * constructor opens the output and starts ffmpeg; the Append methods queue bytes in one buffer per
 * pipe, and Drain sends from both. Finish sends the rest, closes the pipes, waits for the exit
 * status and completes the file, after which the caller may Commit. A failure sets failed_, which
 * makes later Append calls do nothing.
 */
#include "output/recorder.h"

#include <bit>
#include <thread>

#include "pc/board.h"
#include "pc/timing.h"

namespace output {
namespace {

// How often a wait looks at the stop request and the clock.
constexpr std::chrono::milliseconds kPollInterval{50};
// Unsent bytes a stream may hold before the show waits for ffmpeg.
constexpr std::size_t kBacklogBytes = 4u << 20;

// Given as a fraction, so that no rounded decimal lets the picture drift against the sound.
std::string DisplayRate() {
  return std::to_string(pc::kDotHz) + "/" + std::to_string(pc::kDotsPerFrame);
}

}  // namespace

std::optional<std::string> FindFfmpeg() {
  const std::string dirs = ProgramSearchPath();
  std::size_t begin = 0;
  // With <=, an empty last entry is searched too, as the current directory. Where the separator is
  // a colon, "/usr/bin:" has size 9: the first pass ends at 8, and the second begins at 9 with an
  // empty dir, giving ".".
  while (begin <= dirs.size()) {
    const std::size_t separator = dirs.find(kSearchPathSeparator, begin);
    const std::size_t end = separator == std::string::npos ? dirs.size() : separator;
    const std::string dir = dirs.substr(begin, end - begin);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + std::string(kFfmpegName);
    if (IsProgram(candidate)) return candidate;
    begin = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> RecordArguments(const VideoSettings& video, const std::string& target) {
  const bool mp4 = RecordFormatOf(video.path) == RecordFormat::kMp4;
  std::string filters;
  if (video.fps > 0) filters = "fps=" + std::to_string(video.fps) + ",";
  // setsar=1 declares the pixels square, so that 1280x960 is shown as 4:3. The fps filter stands
  // first, so frames it drops are never scaled.
  filters += "scale=" + std::to_string(video.width) + ":" + std::to_string(video.height) + ":flags=neighbor,setsar=1";
  std::vector<std::string> args = {
      "-hide_banner", "-loglevel", "error", "-nostdin", "-nostats",
      // Raw inputs need no probing; probing would read far ahead on one
      // pipe before looking at the other.
      "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64",
      "-f", "rawvideo", "-pix_fmt", "rgb24",
      "-video_size", std::to_string(pc::kScreenWidth) + "x" + std::to_string(pc::kScreenHeight),
      "-framerate", DisplayRate(), "-i", "pipe:" + std::to_string(kVideoFd),
      "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64",
      "-f", std::endian::native == std::endian::little ? "s16le" : "s16be", "-ar", std::to_string(pc::kAudioHz), "-ac", "2", "-i", "pipe:" + std::to_string(kAudioFd),
      "-map", "0:v", "-map", "1:a", "-vf", filters};
  if (mp4) {
    // For video sites: H.264 at a quality where nothing is seen lost.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "10", "-pix_fmt", "yuv420p",
                             "-c:a", "flac", "-strict", "experimental", "-movflags", "+faststart"});
    if (video.fps == 0) {
      // Each frame lasts exactly 1796 units of 1/125875 s.
      args.insert(args.end(), {"-video_track_timescale", "125875"});
    }
  } else {
    // The master: lossless picture and sound.
    args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-slices", "16", "-g", "1", "-c:a", "flac"});
  }
  // The format is named because a "pipe:N" target has no extension to tell it from. With -nostdin
  // ffmpeg can't ask about overwriting, so -y answers beforehand.
  args.insert(args.end(), {"-f", mp4 ? "mp4" : "matroska", "-y", target});
  return args;
}

Recorder::Recorder(const std::string& ffmpeg, const VideoSettings& settings, std::function<bool()> stopping,
                   Patience patience)
    : file_(settings.path, true), stopping_(std::move(stopping)), patience_(patience) {
  if (!file_.ok()) {
    problem_ = file_.problem();
    return;
  }
  // ffmpeg writes a file itself, by a name it reads literally; a stream
  // through the descriptor already open on it.
  const std::string target =
      file_.is_stream() ? "pipe:" + std::to_string(kOutputFd) : "file:" + file_.temporary_path();
  process_.Start(ffmpeg, RecordArguments(settings, target), file_.stream(), problem_);
}

Recorder::~Recorder() {
  if (process_.started()) Abandon("");
}

// Progress is either bytes taken, noted by Drain, or a change in processor time, noted here. With
// the default patience, 600 ms without either ends ffmpeg if a stop was asked for, but is borne up
// to 10 s otherwise.
bool Recorder::StillWaiting(Clock::time_point& progress) {
  const Clock::time_point now = Clock::now();
  if (const std::uint64_t cpu = process_.CpuTime(); cpu != cpu_time_) {
    cpu_time_ = cpu;
    progress = now;
  }
  if (stopping_ && stopping_() && now - progress > patience_.stopping) {
    Abandon("ffmpeg had not finished when the show was stopped");
  } else if (now - progress > patience_.stalled) {
    Abandon("ffmpeg stopped taking the show");
  }
  return !failed_;
}

// The first reason given is kept. Kill comes before ClosePipes, since ffmpeg would take closed
// pipes for the end of the input and might finish a cut-off file as if it were whole.
void Recorder::Abandon(const std::string& why) {
  failed_ = true;
  if (problem_.empty()) problem_ = why;
  process_.Kill();
  process_.ClosePipes();
}

void Recorder::Drain(const Stream& stream, std::size_t keep) {
  Clock::time_point progress = Clock::now();
  while (!failed_ && stream.left() > keep && StillWaiting(progress)) {
    // Both streams are offered although only one decides when to stop: ffmpeg may be waiting for
    // sound before it takes more picture, or the reverse.
    const std::array<long, 2> taken = process_.Offer(video_.unsent(), audio_.unsent(), kPollInterval);
    for (int i = 0; i < 2; ++i) {
      Stream& s = i == 0 ? video_ : audio_;
      if (taken[i] < 0) {
        failed_ = true;  // ffmpeg has gone; its status tells why
        return;
      }
      if (taken[i] > 0) {
        s.sent += static_cast<std::size_t>(taken[i]);
        progress = Clock::now();
      }
      // Both are reset together, because left() is their unsigned difference and would wrap if
      // sent exceeded the size.
      if (s.left() == 0) {
        s.pending.clear();
        s.sent = 0;
      }
    }
  }
}

void Recorder::AppendFrame(std::span<const std::uint8_t> rgb) {
  if (!ok()) return;
  video_.pending.insert(video_.pending.end(), rgb.begin(), rgb.end());
  // Up to the limit Drain returns without sending. A 320x200 RGB frame is 192,000 bytes, so with
  // nothing sent yet 21 frames fit in 4,194,304 bytes and the 22nd starts the sending.
  Drain(video_, kBacklogBytes);
}

void Recorder::AppendAudio(std::span<const std::int16_t> stereo) {
  if (!ok()) return;
  // The samples go out in the machine's own byte order, which RecordArguments names to ffmpeg as
  // s16le or s16be.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stereo.data());
  audio_.pending.insert(audio_.pending.end(), bytes, bytes + stereo.size_bytes());
  Drain(audio_, kBacklogBytes);
}

FfmpegProcess::Exit Recorder::Wait() {
  Clock::time_point progress = Clock::now();
  for (;;) {
    const FfmpegProcess::Exit exit = process_.Poll();
    if (exit.ended) return exit;
    if (!StillWaiting(progress)) return {};
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool Recorder::Finish() {
  if (!process_.started()) return false;
  Drain(video_, 0);
  Drain(audio_, 0);
  // ffmpeg finishes the file only once its inputs end, so the pipes must close before the wait.
  process_.ClosePipes();
  if (process_.started()) {
    const FfmpegProcess::Exit exit = Wait();
    if (!exit.problem.empty()) {
      Abandon(exit.problem);
    } else if (exit.ended && !(exit.normal && exit.code == 0)) {
      Abandon(exit.normal ? "ffmpeg failed with status " + std::to_string(exit.code) : "ffmpeg was ended by a signal");
    }
  }
  if (failed_ && problem_.empty()) problem_ = "ffmpeg stopped taking the show";
  if (!file_.Complete()) Abandon(file_.problem());
  return !failed_;
}

}  // namespace output
