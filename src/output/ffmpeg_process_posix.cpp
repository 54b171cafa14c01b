// ffmpeg on POSIX: posix_spawn in a process group of its own, non-blocking
// pipes fed through poll, its processor time from /proc, waitpid.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "output/ffmpeg_process.h"

// Starts one child with two pipes leading to it, feeds them without blocking, and follows the
// child until it is reaped. Start makes the pipes and spawns; Offer then pushes bytes, and
// ClosePipes gives the child its end of input. Poll reaps a child that ended by itself, Kill one
// that has not. These methods share a process id and two write descriptors, where -1 means none,
// so closing or killing twice does nothing.
extern char** environ;

namespace output {

std::string ProgramSearchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

bool IsProgram(const std::string& path) {
  struct stat info {};
  // The regular-file test keeps out directories, whose execute bit means only that they may be
  // searched. stat follows links, so a link to a program passes.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

struct FfmpegProcess::System {
  pid_t child = -1;
  std::array<int, 2> pipes = {-1, -1};  // the write ends: video, audio
};

FfmpegProcess::FfmpegProcess() : system_(std::make_unique<System>()) {}

// A child still running here is killed, not left to finish. For a complete output, call ClosePipes
// and then Poll until it reports the end.
FfmpegProcess::~FfmpegProcess() {
  if (started()) Kill();
  ClosePipes();
}

bool FfmpegProcess::started() const { return system_->child > 0; }

bool FfmpegProcess::Start(const std::string& program, const std::vector<std::string>& args, std::FILE* output,
                          std::string& problem) {
  int video[2] = {-1, -1};
  int audio[2] = {-1, -1};
  // Close-on-exec keeps the write ends out of the child; holding one itself, it would never see
  // the end of its input. The dup2 copies made below don't carry the flag.
  if (pipe2(video, O_CLOEXEC) != 0 || pipe2(audio, O_CLOEXEC) != 0) {
    problem = std::strerror(errno);
    for (int fd : {video[0], video[1], audio[0], audio[1]}) {
      if (fd >= 0) close(fd);
    }
    return false;
  }
  // A dead ffmpeg shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> command = args;
  // Inserted before the pointers are taken, since moving the strings could leave argv dangling.
  command.insert(command.begin(), program);
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, video[0], kVideoFd);
  posix_spawn_file_actions_adddup2(&actions, audio[0], kAudioFd);
  if (output != nullptr) posix_spawn_file_actions_adddup2(&actions, fileno(output), kOutputFd);
  // Its own process group: a Ctrl-C at the terminal ends the show, whose
  // exit path then finishes the recording, instead of ending ffmpeg. The
  // signals we ignore or catch are its own again.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // Group 0 makes the child's own pid the group's id, which Kill relies on when it signals -child.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // With our copies of the read ends closed, a write fails once the child's are gone.
  close(video[0]);
  close(audio[0]);
  system_->pipes = {video[1], audio[1]};
  // posix_spawn returns its error number; errno need not hold it.
  if (spawned != 0) {
    problem = std::strerror(spawned);
    ClosePipes();
    return false;
  }
  system_->child = child;
  for (int fd : system_->pipes) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return true;
}

std::array<long, 2> FfmpegProcess::Offer(std::span<const std::uint8_t> video, std::span<const std::uint8_t> audio,
                                         std::chrono::milliseconds wait) {
  std::array<long, 2> taken = {0, 0};
  const std::array<std::span<const std::uint8_t>, 2> bytes = {video, audio};
  pollfd fds[2];
  int which[2];
  nfds_t count = 0;
  for (int i = 0; i < 2; ++i) {
    if (!bytes[i].empty() && system_->pipes[i] >= 0) {
      which[count] = i;
      fds[count++] = {system_->pipes[i], POLLOUT, 0};
    }
  }
  // With no pipe to wait on, this just sleeps for the wait. An interrupted poll counts as nothing
  // taken.
  if (poll(fds, count, static_cast<int>(wait.count())) < 0) return taken;
  for (nfds_t k = 0; k < count; ++k) {
    // Errors count too: a pipe without a reader reports POLLERR, and the write below turns that
    // into -1.
    if (fds[k].revents == 0) continue;
    const int i = which[k];
    const ssize_t n = write(system_->pipes[i], bytes[i].data(), bytes[i].size());
    if (n > 0) {
      // Often less than offered: if 4096 of 10000 bytes fit, the caller's next offer starts at
      // byte 4096.
      taken[i] = n;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      taken[i] = -1;  // ffmpeg has gone; its status tells why
    }
  }
  return taken;
}

void FfmpegProcess::ClosePipes() {
  for (int& fd : system_->pipes) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

std::uint64_t FfmpegProcess::CpuTime() const {
  // /proc/PID/stat: after the command's closing parenthesis, utime and
  // stime are the 12th and 13th fields.
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(system_->child) + "/stat").c_str(), "r");
  if (stat == nullptr) return 0;
  char text[1024] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  // The last parenthesis, because the command name may itself contain some.
  const char* p = std::strrchr(text, ')');
  unsigned long long user = 0;
  unsigned long long system = 0;
  if (length == 0 || p == nullptr ||
      std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) {
    return 0;
  }
  return user + system;
}

FfmpegProcess::Exit FfmpegProcess::Poll() {
  int status = 0;
  const pid_t done = waitpid(system_->child, &status, WNOHANG);
  if (done < 0 && errno != EINTR) return {.ended = true, .normal = false, .code = 0, .problem = std::strerror(errno)};
  if (done != system_->child) return {};
  // A reaped pid may be reused, so forgetting it keeps Kill from hitting a stranger.
  system_->child = -1;
  return {.ended = true, .normal = WIFEXITED(status), .code = WIFEXITED(status) ? WEXITSTATUS(status) : 0, .problem = {}};
}

void FfmpegProcess::Kill() {
  if (system_->child <= 0) return;
  // The whole group: a wrapper's children go too.
  kill(-system_->child, SIGKILL);
  // Should the group signal fail, the child still gets its own, so the blocking wait below can
  // end.
  kill(system_->child, SIGKILL);
  while (waitpid(system_->child, nullptr, 0) < 0 && errno == EINTR) {
  }
  system_->child = -1;
}

}  // namespace output
