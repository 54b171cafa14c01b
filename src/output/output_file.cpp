#include "output/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace output {
namespace {

// The extension of the last path component, dot included; empty if none.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  if (dot == 0 || (slash != std::string::npos && dot == slash + 1)) return {};
  return path.substr(dot);
}

}  // namespace

OutputFile::OutputFile(std::string path, bool keep_extension) : path_(std::move(path)) {
  const std::string suffix = keep_extension ? ExtensionOf(path_) : std::string();
  temporary_ = path_.substr(0, path_.size() - suffix.size()) + ".partXXXXXX" + suffix;
  const int fd = mkstemps(temporary_.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return;
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    unlink(temporary_.c_str());
  }
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
    unlink(temporary_.c_str());
  }
}

bool OutputFile::Commit() {
  if (file_ == nullptr) return false;
  const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  // mkstemp creates the file readable by the owner only; give it the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temporary_.c_str(), 0666 & ~mask);
  if (written && closed && std::rename(temporary_.c_str(), path_.c_str()) == 0) return true;
  unlink(temporary_.c_str());
  return false;
}

bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0;
}

}  // namespace output
