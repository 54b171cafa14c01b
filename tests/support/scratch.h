// What suites on every system share: a scratch folder, a file's bytes and
// a wait for a condition.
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

}  // namespace host_tests
