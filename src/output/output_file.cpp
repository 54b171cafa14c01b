/*
 * Carries one output from opening to its final name. The constructor asks LookAt what the path
 * names, then either opens a stream directly or creates a temporary file in the target's folder.
 * Write and Rewind work on the open file, Complete flushes and seals it, and Commit runs Complete
 * before PutInPlace. The first failure stays in problem_, which makes ok() false and so stops
 * later writes and the commit; the destructor discards a temporary file that was not committed.
 */
#include "output/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "output/file_system.h"

namespace output {
namespace {

namespace fs = file_system;

// CreateTemporary replaces the six X's, so they have to come last, directly before the suffix.
constexpr std::string_view kTemporaryMark = ".partXXXXXX";

struct Place {
  std::string folder;  // with its trailing separator; empty for the working folder
  std::string name;
};

Place PlaceOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(fs::kSeparators);
  if (separator == std::string::npos) return {"", path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// The extension of a file name, dot included; empty if none.
std::string ExtensionOf(const std::string& name) {
  // The last dot counts: a.tar.gz gives .gz, while .profile, whose only dot comes first, gives
  // nothing.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

}  // namespace

OutputFile::OutputFile(std::string path, bool keep_extension) : path_(std::move(path)) {
  const fs::Target target = fs::LookAt(path_);
  std::string why = target.problem;
  // LookAt leaves the kind at kMissing when it could not look, so the problem is tested before the
  // kind.
  if (why.empty()) {
    switch (target.kind) {
      case fs::Kind::kFolder:
        why = "it is a folder";
        break;
      case fs::Kind::kOther:
        why = "it is neither a file nor a device";
        break;
      case fs::Kind::kStandardStream:
      case fs::Kind::kStream:
        stream_ = true;
        temporary_ = path_;
        file_ = fs::OpenStream(path_, target, why);
        break;
      case fs::Kind::kMissing:
      case fs::Kind::kFile:
        mode_ = target.mode;
        file_ = OpenTemporary(keep_extension, why);
        break;
    }
  }
  if (file_ == nullptr) {
    Fail(why.empty() ? std::strerror(errno) : why);
    temporary_.clear();
  }
}

std::FILE* OutputFile::OpenTemporary(bool keep_extension, std::string& problem) {
  const Place place = PlaceOf(path_);
  // Checked here because the temporary name is shortened and could be created all the same; only
  // the move in Commit would then fail.
  if (place.name.size() > fs::kNameMax) {
    problem = std::strerror(ENAMETOOLONG);
    return nullptr;
  }
  // The temporary name is cut short where the mark would make it too long.
  const std::string suffix = keep_extension ? ExtensionOf(place.name) : std::string();
  std::string stem = place.name.substr(0, place.name.size() - suffix.size());
  // For a 250-byte name with the kept suffix .mp4, the 246-byte stem is cut to 255 - 11 - 4 = 240,
  // which makes the temporary name 255 bytes.
  stem.resize(std::min(stem.size(), fs::kNameMax - kTemporaryMark.size() - suffix.size()));
  std::string temporary = place.folder + stem + std::string(kTemporaryMark) + suffix;
  std::FILE* file = fs::CreateTemporary(temporary, suffix.size(), keep_extension, problem);
  if (file != nullptr) temporary_ = std::move(temporary);
  return file;
}

OutputFile::~OutputFile() {
  // Closing and removing can change errno, which the caller may still have to report.
  const int saved = errno;
  if (stream_) {
    if (file_ != nullptr) std::fclose(file_);
  } else if (!committed_ && !temporary_.empty()) {
    fs::Discard(file_, temporary_);
  }
  errno = saved;
}

void OutputFile::Fail(const std::string& why) {
  if (problem_.empty()) problem_ = why;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (!ok()) return false;
  if (std::fwrite(data, 1, size, file_) != size) {
    Fail(std::strerror(errno));
    return false;
  }
  // Not by setvbuf: where _IOLBF means full buffering, a line would wait.
  if (line_buffered_ && size > 0 && static_cast<const char*>(data)[size - 1] == '\n' && std::fflush(file_) != 0) {
    Fail(std::strerror(errno));
    return false;
  }
  return true;
}

// A refused or failed seek counts against the whole output: Commit returns false afterwards.
bool OutputFile::Rewind() {
  if (!ok()) return false;
  if (!stream_ && std::fseek(file_, 0, SEEK_SET) == 0) return true;
  Fail(std::strerror(stream_ ? ESPIPE : errno));
  return false;
}

bool OutputFile::Complete() {
  // Seal may leave the file open, so completed_, not file_, keeps a second call from sealing
  // again.
  if (completed_ || file_ == nullptr) return completed_ && problem_.empty();
  completed_ = true;
  if (std::fflush(file_) != 0) Fail(std::strerror(errno));
  if (stream_) {
    if (std::fclose(file_) != 0) Fail(std::strerror(errno));
    file_ = nullptr;
  } else if (std::string why; !fs::Seal(file_, mode_, why)) {
    Fail(why);
  }
  return problem_.empty();
}

bool OutputFile::Commit() {
  if (committed_) return true;
  if (!Complete()) return false;
  if (std::string why; !stream_ && !fs::PutInPlace(file_, temporary_, path_, why)) {
    Fail(why);
    return false;
  }
  committed_ = true;
  return true;
}

bool IsWritableFolder(const std::string& path) { return fs::IsWritableFolder(path); }

bool SameOutputFile(const std::string& a, const std::string& b) {
  const fs::Target file_a = fs::LookAt(a);
  const fs::Target file_b = fs::LookAt(b);
  // Once either path exists, only two regular files can match. The identity is tested too, since
  // two empty optionals compare equal.
  if (file_a.kind != fs::Kind::kMissing || file_b.kind != fs::Kind::kMissing) {
    return file_a.kind == fs::Kind::kFile && file_b.kind == fs::Kind::kFile && file_a.identity &&
           file_a.identity == file_b.identity;
  }
  const Place place_a = PlaceOf(a);
  const Place place_b = PlaceOf(b);
  // The dot turns an empty folder into the working folder, so a.png and ./a.png match by folder
  // identity.
  const fs::Target folder_a = fs::LookAt(place_a.folder + ".");
  const fs::Target folder_b = fs::LookAt(place_b.folder + ".");
  return fs::SameName(place_a.name, place_b.name) && folder_a.kind == fs::Kind::kFolder &&
         folder_b.kind == fs::Kind::kFolder && folder_a.identity && folder_a.identity == folder_b.identity;
}

}  // namespace output
