// The output files on POSIX: stat for what a path names, mkostemps for the
// temporary file and rename to put it in place. A hard kill leaves the
// temporary file behind (the name shows what it is).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/file_system.h"

namespace output::file_system {
namespace {

Identity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Standard output or error, when the target is the file behind it.
int StandardStreamBehind(const struct stat& target) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open_file {};
    if (fstat(fd, &open_file) == 0 && IdentityOf(open_file) == IdentityOf(target)) return fd;
  }
  return -1;
}

std::uint32_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~static_cast<std::uint32_t>(mask);
}

// Standard streams stay free for what they are: a descriptor below 3 is
// only ever free when one of them was closed at start.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(fd);
  errno = error;
  return moved;
}

std::FILE* FileOn(int fd, std::string& problem) {
  std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    problem = std::strerror(errno);
    if (fd >= 0) close(fd);
  }
  return file;
}

}  // namespace

Target LookAt(const std::string& path) {
  Target target;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      target.mode = NewFileMode();
    } else {
      target.problem = std::strerror(errno);
    }
    return target;
  }
  target.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  target.identity = IdentityOf(info);
  if (S_ISDIR(info.st_mode)) {
    target.kind = Kind::kFolder;
  } else if (StandardStreamBehind(info) >= 0) {
    target.kind = Kind::kStandardStream;
  } else if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
    target.kind = Kind::kStream;
  } else if (S_ISREG(info.st_mode)) {
    target.kind = Kind::kFile;
  } else {
    target.kind = Kind::kOther;
  }
  return target;
}

std::FILE* OpenStream(const std::string& path, const Target& target, std::string& problem) {
  struct stat info {};
  int fd = -1;
  if (target.kind == Kind::kStandardStream && stat(path.c_str(), &info) == 0) {
    if (const int standard = StandardStreamBehind(info); standard >= 0) {
      fd = fcntl(standard, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    }
  } else {
    fd = AboveStandardStreams(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  }
  return FileOn(fd, problem);
}

std::FILE* CreateTemporary(std::string& pattern, std::size_t suffix_length, bool, std::string& problem) {
  const int fd = AboveStandardStreams(mkostemps(pattern.data(), static_cast<int>(suffix_length), O_CLOEXEC));
  if (fd < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = FileOn(fd, problem);
  if (file == nullptr) unlink(pattern.c_str());
  return file;
}

bool Seal(std::FILE*& file, std::uint32_t mode, std::string& problem) {
  if (fchmod(fileno(file), static_cast<mode_t>(mode)) != 0) problem = std::strerror(errno);
  if (std::fclose(file) != 0 && problem.empty()) problem = std::strerror(errno);
  file = nullptr;
  return problem.empty();
}

// Seal has closed the file.
bool PutInPlace(std::FILE*&, const std::string& temporary, const std::string& path, std::string& problem) {
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  problem = std::strerror(errno);
  return false;
}

void Discard(std::FILE*& file, const std::string& temporary) {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  unlink(temporary.c_str());
}

bool SameName(std::string_view a, std::string_view b) { return a == b; }

bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0;
}

}  // namespace output::file_system
