// The text console: DOS output goes to standard output, the BIOS key read
// takes one byte from standard input (raw, no echo, when it is a terminal)
// or the digit given on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

class Console {
 public:
  explicit Console(std::optional<char> answer) : answer_(answer) {}

  void Print(std::string_view text);
  void Flush();
  // One keystroke. At the end of input it says so on standard error and
  // ends the program with status 1; a stop request ends the wait.
  std::uint8_t ReadKey();

 private:
  std::optional<char> answer_;
};

}  // namespace host
