/*
 * Feeds raw frames and sound to an ffmpeg child through two pipes and turns the way it ends into
 * success or a reason. The constructor opens the output, spawns the child and makes the pipes
 * non-blocking. AppendFrame and AppendAudio queue bytes, which Drain sends as the pipes take them.
 * Finish empties both queues, closes the pipes so that ffmpeg sees the end of its input, and waits
 * for it. The waits in Drain and Wait go through StillWaiting, which gives up on a child that
 * makes no progress.
 */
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pc/board.h"
#include "pc/timing.h"

extern char** environ;

namespace output {
namespace {

// In the child, the picture comes on fd 3 and the sound on fd 4; a stream
// to write to goes on fd 5.
constexpr int kVideoFd = 3;
constexpr int kAudioFd = 4;
constexpr int kOutputFd = 5;
// How often a wait looks at the stop request and the clock.
constexpr int kPollMilliseconds = 50;
// Unsent bytes a stream may hold before the show waits for ffmpeg.
constexpr std::size_t kBacklogBytes = 4u << 20;

// Passed as a fraction, so that the rate is exact rather than a rounded decimal.
std::string DisplayRate() {
  return std::to_string(pc::kDotHz) + "/" + std::to_string(pc::kDotsPerFrame);
}

}  // namespace

std::optional<std::string> FindFfmpeg() {
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t begin = 0;
  // The test includes the size itself, so that a trailing colon yields a last empty entry: "/bin:"
  // searches /bin, then the working folder.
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

std::vector<std::string> RecordArguments(const VideoSettings& video, const std::string& target) {
  const bool mp4 = RecordFormatOf(video.path) == RecordFormat::kMp4;
  std::string filters;
  // An fps of 0 keeps the display's own rate.
  if (video.fps > 0) filters = "fps=" + std::to_string(video.fps) + ",";
  filters += "scale=" + std::to_string(video.width) + ":" + std::to_string(video.height) + ":flags=neighbor,setsar=1";
  // ffmpeg applies options to the input or output that follows them, so their order matters. The
  // picture is input 0 and the sound input 1, as the -map options expect.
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
  // The temporary file already exists by now; without -y, ffmpeg would refuse to overwrite it.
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
  int video[2] = {-1, -1};
  int audio[2] = {-1, -1};
  // Without close-on-exec the child would inherit the write ends too, and ffmpeg would never see
  // its input end.
  if (pipe2(video, O_CLOEXEC) != 0 || pipe2(audio, O_CLOEXEC) != 0) {
    problem_ = std::strerror(errno);
    for (int fd : {video[0], video[1], audio[0], audio[1]}) {
      if (fd >= 0) close(fd);
    }
    return;
  }
  // A dead ffmpeg shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);

  // ffmpeg writes a file itself, by a name it reads literally; a stream
  // through the descriptor already open on it.
  const std::string target =
      file_.is_stream() ? "pipe:" + std::to_string(kOutputFd) : "file:" + file_.temporary_path();
  std::vector<std::string> args = RecordArguments(settings, target);
  args.insert(args.begin(), ffmpeg);
  // These pointers reach into the strings of args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard error is left as inherited, so ffmpeg's messages go where the program's own do.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, video[0], kVideoFd);
  posix_spawn_file_actions_adddup2(&actions, audio[0], kAudioFd);
  if (file_.is_stream()) posix_spawn_file_actions_adddup2(&actions, file_.descriptor(), kOutputFd);
  // Its own process group: a Ctrl-C at the terminal ends the show, whose
  // exit path then finishes the recording, instead of ending ffmpeg. The
  // signals we ignore or catch are its own again.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // 0 makes the child's pid the group's id, which lets Abandon signal the group as -child_.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  // A blocked-signal mask is inherited across a spawn, so the child is given an empty one.
  posix_spawnattr_setsigmask(&attributes, &none);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While this process held a read end, writing to a dead ffmpeg would fill the pipe instead of
  // failing.
  close(video[0]);
  close(audio[0]);
  video_.fd = video[1];
  audio_.fd = audio[1];
  if (spawned != 0) {
    // posix_spawn returns its error number and need not set errno.
    problem_ = std::strerror(spawned);
    Close();
    return;
  }
  child_ = child;
  // A blocking write could hang where neither the stop request nor the clock is looked at. This
  // affects the write ends alone; ffmpeg's read ends still block.
  for (int fd : {video_.fd, audio_.fd}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

Recorder::~Recorder() {
  // After a completed Finish child_ is -1, so this kills just a recording left unfinished.
  if (child_ > 0) Abandon("");
}

std::uint64_t Recorder::CpuTicks() const {
  // /proc/PID/stat: after the command's closing parenthesis, utime and
  // stime are the 12th and 13th fields.
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(child_) + "/stat").c_str(), "r");
  // Where the file can't be read the result stays 0, and bytes sent are then the only progress
  // counted.
  if (stat == nullptr) return 0;
  char text[1024] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  // The command name may itself contain a parenthesis, so the last one is sought.
  const char* p = std::strrchr(text, ')');
  unsigned long long user = 0;
  unsigned long long system = 0;
  if (length == 0 || p == nullptr ||
      std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) {
    return 0;
  }
  return user + system;
}

// Progress means that ffmpeg used CPU time or, as Drain records it, took bytes; slow encoding is
// therefore not mistaken for a hang. The stopping limit applies once a stop is requested, the
// stalled limit at any time. False means the recording has failed, and the caller must stop
// waiting.
bool Recorder::StillWaiting(Clock::time_point& progress) {
  const Clock::time_point now = Clock::now();
  if (const std::uint64_t cpu = CpuTicks(); cpu != cpu_ticks_) {
    cpu_ticks_ = cpu;
    progress = now;
  }
  if (stopping_ && stopping_() && now - progress > patience_.stopping) {
    Abandon("ffmpeg had not finished when the show was stopped");
  } else if (now - progress > patience_.stalled) {
    Abandon("ffmpeg stopped taking the show");
  }
  return !failed_;
}

// Closes the pipes, kills the child and reaps it so that no zombie remains. The first reason is
// kept, and with no child left the call just records the failure.
void Recorder::Abandon(const std::string& why) {
  failed_ = true;
  if (problem_.empty()) problem_ = why;
  Close();
  if (child_ <= 0) return;
  // The whole group: a wrapper's children go too.
  kill(-child_, SIGKILL);
  // Reaches the child even if it has left the group.
  kill(child_, SIGKILL);
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

// Waits until this stream holds at most keep unsent bytes, but sends from both: ffmpeg may be
// reading the other pipe first, and feeding one alone could leave each side waiting for the other.
// At or below keep it returns without sending anything.
void Recorder::Drain(Stream& stream, std::size_t keep) {
  Clock::time_point progress = Clock::now();
  while (!failed_ && stream.left() > keep && StillWaiting(progress)) {
    pollfd fds[2];
    Stream* streams[2] = {&video_, &audio_};
    nfds_t count = 0;
    for (Stream* s : streams) {
      // A stream with nothing to send is left out, as its writable pipe would wake poll at once
      // and make this loop spin.
      if (s->left() > 0) fds[count++] = {s->fd, POLLOUT, 0};
    }
    if (poll(fds, count, kPollMilliseconds) < 0 && errno != EINTR) {
      Abandon(std::strerror(errno));
      return;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // Error conditions also set revents, so the write below is tried and reports the failure.
      // After an interrupted poll revents is still 0 and nothing is sent.
      if (fds[i].revents == 0) continue;
      Stream& s = fds[i].fd == video_.fd ? video_ : audio_;
      const ssize_t n = write(s.fd, s.pending.data() + s.sent, s.left());
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // The child is not abandoned here, so that Finish can still collect its exit status.
        failed_ = true;  // ffmpeg has gone; its status tells why
        return;
      }
      if (n > 0) {
        s.sent += static_cast<std::size_t>(n);
        progress = Clock::now();
      }
      if (s.left() == 0) {
        // Sent bytes stay at the front of the buffer until all are gone, which saves moving the
        // rest after each partial write.
        s.pending.clear();
        s.sent = 0;
      }
    }
  }
}

void Recorder::AppendFrame(std::span<const std::uint8_t> rgb) {
  if (!ok()) return;
  video_.pending.insert(video_.pending.end(), rgb.begin(), rgb.end());
  // A 320x200 frame is 192000 bytes: 21 of them fit in the 4194304-byte backlog, so the 22nd
  // starts the sending unless the sound did so earlier.
  Drain(video_, kBacklogBytes);
}

void Recorder::AppendAudio(std::span<const std::int16_t> stereo) {
  if (!ok()) return;
  // The samples go out in the machine's byte order, which RecordArguments names as s16le or s16be.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stereo.data());
  audio_.pending.insert(audio_.pending.end(), bytes, bytes + stereo.size_bytes());
  Drain(audio_, kBacklogBytes);
}

void Recorder::Close() {
  // Setting a closed descriptor to -1 makes a second call harmless; its number may by then belong
  // to another file.
  for (int* fd : {&video_.fd, &audio_.fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// Returns the child's wait status, or -1 once Abandon has dealt with it. It polls rather than
// blocks, so that StillWaiting gets its turn between looks.
int Recorder::Wait() {
  Clock::time_point progress = Clock::now();
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (done < 0 && errno != EINTR) {
      Abandon(std::strerror(errno));
      return -1;
    }
    if (!StillWaiting(progress)) return -1;
    poll(nullptr, 0, kPollMilliseconds);
  }
  // Once reaped, the pid may be reused, so it must not be signalled again.
  child_ = -1;
  return status;
}

bool Recorder::Finish() {
  if (child_ <= 0) return false;
  // Both queues must be empty before Close, or the end of the recording would be lost. After a
  // failure these calls return at once.
  Drain(video_, 0);
  Drain(audio_, 0);
  Close();
  if (child_ > 0) {
    const int status = Wait();
    if (status >= 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      // The child is already reaped, so this records the failure and its reason without killing
      // anything.
      Abandon(WIFEXITED(status) ? "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status))
                                : "ffmpeg was ended by a signal");
    }
  }
  // Reached without a reason when a write failed and ffmpeg still exited with status 0.
  if (failed_ && problem_.empty()) problem_ = "ffmpeg stopped taking the show";
  // Complete closes the file and sets its mode but does not rename it; until file_ is committed,
  // its destructor would remove the temporary file.
  if (!file_.Complete()) Abandon(file_.problem());
  return !failed_;
}

}  // namespace output
