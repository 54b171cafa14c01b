#include "output/recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "pc/board.h"
#include "pc/timing.h"

extern char** environ;

namespace output {
namespace {

// In the child, the picture comes on fd 3 and the sound on fd 4.
constexpr int kVideoFd = 3;
constexpr int kAudioFd = 4;
// Unsent bytes a stream may hold before the show waits for ffmpeg.
constexpr std::size_t kBacklogBytes = 4u << 20;

std::string DisplayRate() {
  return std::to_string(pc::kDotHz) + "/" + std::to_string(pc::kDotsPerFrame);
}

}  // namespace

std::optional<std::string> FindFfmpeg() {
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    const std::size_t colon = dirs.find(':', begin);
    const std::size_t end = colon == std::string_view::npos ? dirs.size() : colon;
    const std::string_view dir = dirs.substr(begin, end - begin);
    const std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/ffmpeg";
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    begin = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> RecordArguments(const VideoSettings& video, const std::string& path) {
  std::string filters;
  if (video.fps > 0) filters = "fps=" + std::to_string(video.fps) + ",";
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
  if (RecordFormatOf(path) == RecordFormat::kMp4) {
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
  args.insert(args.end(), {"-y", path});
  return args;
}

Recorder::Recorder(const std::string& ffmpeg, const VideoSettings& settings) : file_(settings.path, true) {
  if (!file_.ok()) return;
  int video[2] = {-1, -1};
  int audio[2] = {-1, -1};
  if (pipe2(video, O_CLOEXEC) != 0 || pipe2(audio, O_CLOEXEC) != 0) {
    for (int fd : {video[0], video[1], audio[0], audio[1]}) {
      if (fd >= 0) close(fd);
    }
    return;
  }
  // A dead ffmpeg shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> args = RecordArguments(settings, file_.temporary_path());
  args.insert(args.begin(), ffmpeg);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, video[0], kVideoFd);
  posix_spawn_file_actions_adddup2(&actions, audio[0], kAudioFd);
  // Its own process group: a Ctrl-C at the terminal ends the show, whose
  // exit path then finishes the recording, instead of ending ffmpeg.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(video[0]);
  close(audio[0]);
  video_.fd = video[1];
  audio_.fd = audio[1];
  if (spawned != 0) {
    Close();
    return;
  }
  child_ = child;
  for (int fd : {video_.fd, audio_.fd}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

Recorder::~Recorder() {
  if (child_ <= 0) return;
  Close();
  kill(child_, SIGTERM);
  Wait();
}

void Recorder::Drain(Stream& stream, std::size_t keep) {
  while (!failed_ && stream.left() > keep) {
    pollfd fds[2];
    Stream* streams[2] = {&video_, &audio_};
    nfds_t count = 0;
    for (Stream* s : streams) {
      if (s->left() > 0) fds[count++] = {s->fd, POLLOUT, 0};
    }
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      Stream& s = fds[i].fd == video_.fd ? video_ : audio_;
      const ssize_t n = write(s.fd, s.pending.data() + s.sent, s.left());
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        failed_ = true;  // ffmpeg has gone
        return;
      }
      if (n > 0) s.sent += static_cast<std::size_t>(n);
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
  Drain(video_, kBacklogBytes);
}

void Recorder::AppendAudio(std::span<const std::int16_t> stereo) {
  if (!ok()) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stereo.data());
  audio_.pending.insert(audio_.pending.end(), bytes, bytes + stereo.size_bytes());
  Drain(audio_, kBacklogBytes);
}

void Recorder::Close() {
  for (int* fd : {&video_.fd, &audio_.fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

int Recorder::Wait() {
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  return status;
}

bool Recorder::Finish() {
  if (child_ <= 0) return false;
  Drain(video_, 0);
  Drain(audio_, 0);
  Close();
  const int status = Wait();
  const bool encoded = !failed_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return encoded && file_.Commit();
}

}  // namespace output
