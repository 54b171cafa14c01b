/*
 * Prints the show's text through stdio and fetches single keystrokes from standard input. A key
 * read flushes the output, returns the preset answer if there is one, and otherwise puts a
 * terminal into raw mode and polls in short slices, checking for a stop request between them.
 * Input that ends or fails throws pc::Terminated with status 1.
 */
#include "host/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/stop.h"
#include "pc/board.h"

namespace host {
namespace {

constexpr int kPollMilliseconds = 100;

// Raw, unechoed input for the duration of one key read; restored on every exit.
class RawTerminal {
 public:
  RawTerminal() {
    // For piped input active_ stays false, so the destructor leaves the settings alone.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

[[noreturn]] void EndOfInput() {
  std::fputs("corvaxil: standard input ended at the port prompt\n", stderr);
  throw pc::Terminated{1};
}

}  // namespace

void Console::Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void Console::Flush() { std::fflush(stdout); }

std::uint8_t Console::ReadKey() {
  Flush();
  if (answer_) return static_cast<std::uint8_t>(*answer_);
  RawTerminal raw;
  for (;;) {
    CheckStop();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, kPollMilliseconds);
    if (ready < 0 && errno != EINTR) EndOfInput();
    // Zero is a timeout and a negative result here an interrupted poll: both go round to
    // CheckStop.
    if (ready <= 0) continue;
    unsigned char key = 0;
    const ssize_t got = read(STDIN_FILENO, &key, 1);
    if (got == 1) return key;
    if (got == 0 || errno != EINTR) EndOfInput();
  }
}

}  // namespace host
