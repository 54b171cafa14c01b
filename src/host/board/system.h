// The operating system's side of the program's entry, its console and its
// stop requests, in one source a system (system_posix.cpp,
// system_windows.cpp): the command line, the standard streams, raw key
// reads at the port prompt and the requests to stop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::system {

// The command line as UTF-8, the program's name first (on Windows from the
// wide command line, whatever the code page).
std::vector<std::string> Arguments(int argc, char** argv);

// Opens the null device on whichever standard stream is closed, so that no
// file the program opens later takes its place; standard output writes its
// bytes as they are (no \r is added before a \n).
void PrepareStandardStreams();

// Whether standard output is a terminal (a console on Windows).
bool OutputIsTerminal();

// After a write to standard output failed: whether its reader has gone.
bool OutputReaderGone();

// From now on the system's requests to stop (signals; on Windows Ctrl-C,
// Ctrl-Break and the console closed) call stop, from any thread or a
// signal handler. A stop leaves what the program was waiting for early.
void CatchStopRequests(void (*stop)());

// Standard input read a key at a time, without echo, for one key read of
// the prompt; what was typed after the key is thrown away at the end
// unless KeepTypedAhead is called.
class KeyInput {
 public:
  KeyInput();
  ~KeyInput();
  KeyInput(const KeyInput&) = delete;
  KeyInput& operator=(const KeyInput&) = delete;

  enum class Got { kKey, kNothing, kEnd, kOutputGone };
  // Waits up to the given time for a key: kNothing when none came (or the
  // wait was interrupted), kEnd at the end of input (on a terminal its
  // end-of-file key too), kOutputGone when standard output's reader has
  // gone meanwhile.
  Got Read(std::uint8_t& key, int milliseconds);
  void KeepTypedAhead() { keep_typed_ahead_ = true; }

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;  // the terminal's own mode, while changed
  bool keep_typed_ahead_ = false;
};

}  // namespace host::system
