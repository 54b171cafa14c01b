#include "host/board/console.h"

#include <cstdio>

#include "host/board/options.h"
#include "host/board/stop.h"
#include "host/board/system.h"
#include "pc/board.h"

namespace host {
namespace {

constexpr int kPollMilliseconds = 100;

[[noreturn]] void EndOfInput() {
  std::fputs("corvaxil: standard input ended at the port prompt\n", stderr);
  throw pc::Terminated{1};
}

}  // namespace

Console::Console(std::optional<char> answer) : answer_(answer), terminal_(system::OutputIsTerminal()) {}

void Console::Print(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 && system::OutputReaderGone()) RequestStop();
  std::clearerr(stdout);
  at_line_start_ = text.back() == '\n';
}

void Console::StartLine() {
  if (terminal_ && !at_line_start_) Print("\r\n");
}

std::uint8_t Console::ReadKey() {
  if (answer_) return static_cast<std::uint8_t>(*answer_);
  system::KeyInput input;
  for (;;) {
    CheckStop();
    std::uint8_t key = 0;
    switch (input.Read(key, kPollMilliseconds)) {
      case system::KeyInput::Got::kKey:
        // A key the prompt refuses is followed by the prompt again, which
        // takes the keys typed ahead of it.
        if (!IsPortDigit(static_cast<char>(key))) input.KeepTypedAhead();
        return key;
      case system::KeyInput::Got::kOutputGone:
        RequestStop();  // as it would be at the next print
        break;
      case system::KeyInput::Got::kEnd:
        EndOfInput();
      case system::KeyInput::Got::kNothing:
        break;
    }
  }
}

}  // namespace host
