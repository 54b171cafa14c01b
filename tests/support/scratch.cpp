/*
 * Gives tests temporary folders, file reading, polling and a muted standard output. ScratchFolder
 * and QuietStandardOutput change the system in their constructors and undo it in their
 * destructors, so the effect lasts as long as the object. If no folder could be made, path_ stays
 * empty and the destructor removes nothing.
 */
#include "support/scratch.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

namespace host_tests {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it is asked at least once even with a limit of
  // zero.
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

ScratchFolder::ScratchFolder() {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "corvaxil-test-" << std::hex << random() << random();
    const std::filesystem::path folder = temporary / name.str();
    // Returns false for a folder that already exists, so a taken name leads to another try instead
    // of a shared folder.
    if (std::filesystem::create_directory(folder, error)) {
      path_ = folder.string();
      return;
    }
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

QuietStandardOutput::QuietStandardOutput() {
  // Sends text buffered so far to the real output before the descriptor changes under it.
  std::fflush(stdout);
  saved_ = dup(fileno(stdout));
  const int null = open(kNullDevice, O_WRONLY);
  dup2(null, fileno(stdout));
  close(null);
}

QuietStandardOutput::~QuietStandardOutput() {
  std::fflush(stdout);
  dup2(saved_, fileno(stdout));
  close(saved_);
}

}  // namespace host_tests
