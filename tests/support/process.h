// Running the program (and the tools the tests need) as child processes:
// with arguments and extra environment, its output collected, optionally
// on a pseudo-terminal, and a virtual X server to show its window on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch.h"

namespace host_tests {

inline const std::string kProgram = std::string(CORVAXIL_BINARY_DIR) + "/src/corvaxil";

struct Finished {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

class Child {
 public:
  struct Setup {
    std::vector<std::string> env;  // NAME=value, added to ours
    bool terminal = false;         // stdin and stdout on a pseudo-terminal
    std::string folder = {};       // the working folder, if not ours
  };
  Child(const std::string& program, const std::vector<std::string>& args, const Setup& setup);
  Child(const std::string& program, const std::vector<std::string>& args) : Child(program, args, Setup{}) {}
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Whether the child has not ended yet (it is not reaped here).
  bool Running() const;
  int terminal() const { return terminal_; }  // the pseudo-terminal's master side
  void Type(const std::string& keys);
  void Signal(int number);
  // Reads the child's terminal (or standard output) until text has come;
  // false if the time is up first. What was read stays part of the output.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
  // Collects the output until the child ends, then its status.
  Finished Wait();

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string read_;  // output taken in by WaitForOutput
};

Finished RunToEnd(const std::string& program, const std::vector<std::string>& args);

// A private X server; ok() false if Xvfb is not installed or did not start.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  // Kills the server at once, as a crash would.
  void Kill();
 private:
  pid_t pid_ = -1;
  std::string name_;
};

bool IsOnPath(const std::string& tool);
// One line of the trace.
struct TraceLine {
  std::uint64_t tick = 0;
  std::string kind;   // pos, enter, frame, quit, end
  std::string value;  // the rest of the line
  std::string line;   // the whole line
};
// The trace's lines in their order; only those of one kind ("frame",
// "end"...) if kind is given.
std::vector<TraceLine> TraceLines(const std::string& trace, std::string_view kind = {});
// Polls the trace a running program writes to path (under its temporary
// name, path.partXXXXXX, until it ends) until it holds count lines of kind;
// false if the time is up first.
bool WaitForTraceLines(const std::string& path, const std::string& kind, std::size_t count,
                       std::chrono::milliseconds limit);

}  // namespace host_tests
