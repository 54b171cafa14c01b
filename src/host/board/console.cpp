#include "host/board/console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/board/options.h"
#include "host/board/stop.h"
#include "pc/board.h"

namespace host {
namespace {

constexpr int kPollMilliseconds = 100;

// Raw, unechoed input for the duration of one key read; restored on every
// exit, with what was typed after the key thrown away unless the prompt
// will read again.
class RawTerminal {
 public:
  RawTerminal() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(STDIN_FILENO, keep_typed_ahead_ ? TCSANOW : TCSAFLUSH, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // The key that ends input in the terminal's own mode (Ctrl-D).
  bool IsEndOfInput(unsigned char key) const {
    return active_ && saved_.c_cc[VEOF] != _POSIX_VDISABLE && key == saved_.c_cc[VEOF];
  }

  // Leaves what was typed after the key for the next read.
  void KeepTypedAhead() { keep_typed_ahead_ = true; }

 private:
  termios saved_{};
  bool active_ = false;
  bool keep_typed_ahead_ = false;
};

[[noreturn]] void EndOfInput() {
  std::fputs("corvaxil: standard input ended at the port prompt\n", stderr);
  throw pc::Terminated{1};
}

}  // namespace

void OpenClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) return;
  }
}

Console::Console(std::optional<char> answer) : answer_(answer), terminal_(isatty(STDOUT_FILENO) == 1) {}

void Console::Print(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 && errno == EPIPE) RequestStop();
  std::clearerr(stdout);
  at_line_start_ = text.back() == '\n';
}

void Console::StartLine() {
  if (terminal_ && !at_line_start_) Print("\r\n");
}

std::uint8_t Console::ReadKey() {
  if (answer_) return static_cast<std::uint8_t>(*answer_);
  RawTerminal raw;
  for (;;) {
    CheckStop();
    // Standard output is watched too: a pipe whose reader has gone is a
    // stop request, as it would be at the next print.
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
    const int ready = poll(watched, 2, kPollMilliseconds);
    if (ready < 0 && errno != EINTR) EndOfInput();
    if (ready > 0 && (watched[1].revents & POLLERR) != 0) RequestStop();
    if (ready <= 0 || (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    unsigned char key = 0;
    const ssize_t got = read(STDIN_FILENO, &key, 1);
    if (got == 1 && raw.IsEndOfInput(key)) EndOfInput();
    if (got == 1) {
      // A key the prompt refuses is followed by the prompt again, which
      // takes the keys typed ahead of it.
      if (!IsPortDigit(static_cast<char>(key))) raw.KeepTypedAhead();
      return key;
    }
    if (got == 0 || errno != EINTR) EndOfInput();
  }
}

}  // namespace host
