// The text console: DOS output goes to standard output, flushed as it is
// printed; the BIOS key read takes one byte from standard input (raw, no
// echo, when it is a terminal) or the digit given on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

class Console {
 public:
  explicit Console(std::optional<char> answer);

  // A reader gone from standard output is a stop request.
  void Print(std::string_view text);
  // On a terminal, goes to the start of a fresh line unless the cursor is
  // there already, as the PC's screen was clear after a mode set. Bytes
  // to a pipe or a file are only the show's own.
  void StartLine();
  // One keystroke. At the end of input (on a terminal, its end-of-file
  // key too) it says so on standard error and ends the program with
  // status 1; a stop request ends the wait. Keys typed after a port digit
  // are dropped; after any other key they wait for the next read.
  std::uint8_t ReadKey();

 private:
  std::optional<char> answer_;
  bool terminal_ = false;
  bool at_line_start_ = true;
};

}  // namespace host
