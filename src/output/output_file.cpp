/*
 * Carries one output from opening to its final place, by way of a temporary file or straight to a
 * stream. The constructor calls Open, which inspects the target and picks the route; Complete
 * flushes, sets the mode and closes, and Commit completes and then renames. The first failure
 * stays in problem_, which makes ok() false, so later writes are refused and Commit does not
 * rename. Without a successful Commit the destructor removes the temporary file.
 */
#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace output {
namespace {

// mkostemps replaces the six X characters to make the name unique.
constexpr std::string_view kTemporaryMark = ".partXXXXXX";
constexpr std::size_t kNameMax = NAME_MAX;

struct Place {
  std::string folder;  // with its trailing slash; empty for the working folder
  std::string name;
};

Place PlaceOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The extension of a file name, dot included; empty if none.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".png" has none, "a.tar.gz" has ".gz".
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

// Inode numbers are unique just within one device, so both must match.
bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Standard output or error, when the target is the file behind it.
int StandardStreamBehind(const struct stat& target) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open_file {};
    if (fstat(fd, &open_file) == 0 && SameInode(open_file, target)) return fd;
  }
  return -1;
}

mode_t NewFileMode() {
  // The mask can be read only by setting it, so it is put straight back. A mask of 022 gives mode
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path, bool keep_extension) : path_(std::move(path)) {
  int fd = Open(keep_extension);
  // Standard streams stay free for what they are: a descriptor below 3 is
  // only ever free when one of them was closed at start.
  if (fd >= 0 && fd <= STDERR_FILENO) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    fd = moved < 0 ? Fail(errno) : moved;
  }
  if (fd >= 0) file_ = fdopen(fd, "wb");
  if (fd >= 0 && file_ == nullptr) close(fd);
  if (file_ == nullptr) {
    // Fail keeps the first reason, so errno counts here only if Open gave none.
    Fail(errno);
    // For a stream, temporary_ is the target's own path, which must not be removed.
    if (!stream_ && !temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }
}

int OutputFile::Open(bool keep_extension) {
  struct stat target {};
  const bool exists = stat(path_.c_str(), &target) == 0;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (!exists) {
    mode_ = NewFileMode();
  } else if (S_ISDIR(target.st_mode)) {
    return Fail("it is a folder");
  } else if (const int standard = StandardStreamBehind(target); standard >= 0) {
    // Tested before the regular-file case, since standard output may be redirected to a regular
    // file; a rename over that would part the name from the file the stream still writes to.
    stream_ = true;
    temporary_ = path_;
    return fcntl(standard, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  } else if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) {
    stream_ = true;
    temporary_ = path_;
    return open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } else if (S_ISREG(target.st_mode)) {
    // Keeps the permission bits and drops the file type.
    mode_ = target.st_mode & 07777;
  } else {
    return Fail("it is neither a file nor a device");
  }
  const Place place = PlaceOf(path_);
  if (place.name.size() > kNameMax) return Fail(ENAMETOOLONG);
  // The temporary name is cut short where the mark would make it too long.
  const std::string suffix = keep_extension ? ExtensionOf(place.name) : std::string();
  std::string stem = place.name.substr(0, place.name.size() - suffix.size());
  // With a NAME_MAX of 255 and the suffix ".mkv", the stem may have 255 - 11 - 4 = 240 bytes.
  stem.resize(std::min(stem.size(), kNameMax - kTemporaryMark.size() - suffix.size()));
  // The same folder as the target, because rename can't cross file systems.
  std::string temporary = place.folder + stem + std::string(kTemporaryMark) + suffix;
  const int fd = mkostemps(temporary.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd >= 0) temporary_ = std::move(temporary);
  return fd;
}

OutputFile::~OutputFile() {
  // Cleaning up must not change the errno a caller is about to report.
  const int saved = errno;
  if (file_ != nullptr) std::fclose(file_);
  if (!stream_ && !committed_ && !temporary_.empty()) unlink(temporary_.c_str());
  errno = saved;
}

int OutputFile::Fail(int error) { return Fail(std::strerror(error)); }

int OutputFile::Fail(const std::string& why) {
  if (problem_.empty()) problem_ = why;
  return -1;
}

int OutputFile::descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

void OutputFile::LineBuffered() {
  // setvbuf has to come before any other operation on the file, so call this before the first
  // Write.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOLBF, BUFSIZ);
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (!ok()) return false;
  if (std::fwrite(data, 1, size, file_) == size) return true;
  Fail(errno);
  return false;
}

bool OutputFile::Rewind() {
  if (!ok()) return false;
  if (!stream_ && std::fseek(file_, 0, SEEK_SET) == 0) return true;
  Fail(stream_ ? ESPIPE : errno);
  return false;
}

bool OutputFile::Complete() {
  // A repeated call reports the first call's outcome.
  if (completed_ || file_ == nullptr) return completed_ && problem_.empty();
  completed_ = true;
  if (std::fflush(file_) != 0) Fail(errno);
  // mkostemps creates the file with mode 0600; the intended mode is set while the descriptor is
  // still open, and before the rename makes the file visible under its name.
  if (!stream_ && fchmod(fileno(file_), mode_) != 0) Fail(errno);
  if (std::fclose(file_) != 0) Fail(errno);
  // fclose ends the stream even when it fails, so the pointer must not be used again.
  file_ = nullptr;
  return problem_.empty();
}

bool OutputFile::Commit() {
  if (committed_) return true;
  if (!Complete()) return false;
  if (!stream_ && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    Fail(errno);
    return false;
  }
  committed_ = true;
  return true;
}

bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0;
}

bool SameOutputFile(const std::string& a, const std::string& b) {
  struct stat file_a {};
  struct stat file_b {};
  const bool a_exists = stat(a.c_str(), &file_a) == 0;
  const bool b_exists = stat(b.c_str(), &file_b) == 0;
  if (a_exists || b_exists) {
    return a_exists && b_exists && SameInode(file_a, file_b) && S_ISREG(file_a.st_mode) &&
           StandardStreamBehind(file_a) < 0;
  }
  const Place place_a = PlaceOf(a);
  const Place place_b = PlaceOf(b);
  struct stat folder_a {};
  struct stat folder_b {};
  // The added "." turns an empty folder into the working folder, so "a.png" and "./a.png" compare
  // as the same file.
  return place_a.name == place_b.name && stat((place_a.folder + ".").c_str(), &folder_a) == 0 &&
         stat((place_b.folder + ".").c_str(), &folder_b) == 0 && SameInode(folder_a, folder_b);
}

}  // namespace output
