// The operating system's side of the output files, in one source a system
// (file_system_posix.cpp, file_system_windows.cpp): what a path names, a
// stream opened straight, and a temporary file that only PutInPlace keeps.
// Paths are UTF-8 throughout; "/dev/stdout" and "/dev/stderr" name the
// standard streams on every system. A problem is a short reason, in the
// words strerror uses where the system has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace output::file_system {

#ifdef _WIN32
inline constexpr std::string_view kSeparators = "/\\";
#else
inline constexpr std::string_view kSeparators = "/";
#endif
// The longest file name (without its folder).
inline constexpr std::size_t kNameMax = 255;

// Which file a path names, where it exists.
struct Identity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const Identity&) const = default;
};

enum class Kind {
  kMissing,
  kFolder,
  kFile,
  kStandardStream,  // the file behind the program's standard output or error
  kStream,          // a device or a FIFO: written straight
  kOther,
};

struct Target {
  Kind kind = Kind::kMissing;
  std::uint32_t mode = 0;  // a file's mode, or the mode a new one gets
  std::optional<Identity> identity;
  std::string problem;  // why the path could not be looked at
};
Target LookAt(const std::string& path);

// Opens a kStandardStream or kStream target for writing, in binary, on a
// descriptor other than 0, 1 or 2 that no child inherits.
std::FILE* OpenStream(const std::string& path, const Target& target, std::string& problem);

// Creates a new file named as pattern, whose six X's before the last
// suffix_length bytes are replaced; pattern then holds its name. The file
// lasts only until Discard or the process's end, a hard kill included,
// unless PutInPlace keeps it; where another program writes it by name
// (by_name), it has to outlast a kill: Discard removes it.
std::FILE* CreateTemporary(std::string& pattern, std::size_t suffix_length, bool by_name, std::string& problem);

// After the last byte of a temporary file: gives it its mode. May close
// it (file becomes null).
bool Seal(std::FILE*& file, std::uint32_t mode, std::string& problem);

// Puts the sealed temporary file in place of path, replacing a file there,
// and closes it.
bool PutInPlace(std::FILE*& file, const std::string& temporary, const std::string& path, std::string& problem);

// Closes and removes a temporary file that was not put in place.
void Discard(std::FILE*& file, const std::string& temporary);

// Whether two names in one folder are the same file's.
bool SameName(std::string_view a, std::string_view b);

// Whether path is a folder this process may write into.
bool IsWritableFolder(const std::string& path);

}  // namespace output::file_system
