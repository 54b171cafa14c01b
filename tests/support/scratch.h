// What suites on every system share: a scratch folder, a file's bytes, a
// wait for a condition and a silenced standard output.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace host_tests {

std::string ReadFile(const std::string& path);

// Polls until ready() or the time is up; true if it became ready.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);

// A fresh, empty folder for one test, removed with what it holds.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const;  // sorted
 private:
  std::string path_;
};

// Standard output on the null device while it lives: the show's terminal
// text is not the test's.
class QuietStandardOutput {
 public:
  QuietStandardOutput();
  ~QuietStandardOutput();
  QuietStandardOutput(const QuietStandardOutput&) = delete;
  QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace host_tests
