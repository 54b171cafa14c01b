// The program's system calls on POSIX: termios for the raw key read, poll
// to wait for it, sigaction for the stop signals.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/board/system.h"

namespace host::system {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void PrepareStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) return;
  }
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool OutputReaderGone() { return errno == EPIPE; }

namespace {
void (*on_stop)() = nullptr;
extern "C" void OnStopSignal(int) { on_stop(); }
}  // namespace

// SIGPIPE is ignored, so that a reader gone from a pipe shows as a failed
// write. No signal restarts an interrupted wait.
void CatchStopRequests(void (*stop)()) {
  on_stop = stop;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

struct KeyInput::Saved {
  termios mode{};
};

KeyInput::KeyInput() {
  termios mode{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &mode) != 0) return;
  termios raw = mode;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) saved_ = std::make_unique<Saved>(Saved{mode});
}

KeyInput::~KeyInput() {
  if (saved_) tcsetattr(STDIN_FILENO, keep_typed_ahead_ ? TCSANOW : TCSAFLUSH, &saved_->mode);
}

KeyInput::Got KeyInput::Read(std::uint8_t& key, int milliseconds) {
  // Standard output is watched too: a pipe whose reader has gone shows an error.
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
  const int ready = poll(watched, 2, milliseconds);
  if (ready < 0) return errno == EINTR ? Got::kNothing : Got::kEnd;
  if (ready > 0 && (watched[1].revents & POLLERR) != 0) return Got::kOutputGone;
  if (ready == 0 || (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return Got::kNothing;
  unsigned char byte = 0;
  const ssize_t got = read(STDIN_FILENO, &byte, 1);
  if (got == 1) {
    // The key that ends input in the terminal's own mode (Ctrl-D).
    const cc_t end = saved_ ? saved_->mode.c_cc[VEOF] : _POSIX_VDISABLE;
    if (end != _POSIX_VDISABLE && byte == end) return Got::kEnd;
    key = byte;
    return Got::kKey;
  }
  return got < 0 && errno == EINTR ? Got::kNothing : Got::kEnd;
}

}  // namespace host::system
