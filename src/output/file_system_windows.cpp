// The output files on Windows. The temporary file is made with DELETE
// access and its delete disposition set at once, so that the system removes
// it when its handle closes, also when the process is killed; PutInPlace
// clears the disposition and moves it over the target with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING), which, unlike std::rename,
// replaces a file there. A file another program writes by name can't be
// open for deletion meanwhile: it is a plain file, removed by Discard.
// Files have no POSIX mode here: the mode is kept and ignored.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "output/file_system.h"
#include "output/wide_text.h"

namespace output::file_system {
namespace {

// The system's reason in strerror's words where they mean the same.
std::string ProblemOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::strerror(EEXIST);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::strerror(ENAMETOOLONG);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_WRITE_PROTECT:
      return std::strerror(EROFS);
    case ERROR_INVALID_NAME:
      return std::strerror(EINVAL);
    default:
      return "Windows error " + std::to_string(error);
  }
}

std::string LastProblem() { return ProblemOf(GetLastError()); }

std::optional<Identity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return Identity{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<Identity> IdentityOf(const std::wstring& path) {
  // Opened for nothing but its attributes; folders need backup semantics.
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<Identity> identity = IdentityOf(handle);
  CloseHandle(handle);
  return identity;
}

// The standard stream a path names: by its name, or as the file behind it.
DWORD StandardStreamNamed(const std::string& path, const std::optional<Identity>& identity) {
  if (path == "/dev/stdout") return STD_OUTPUT_HANDLE;
  if (path == "/dev/stderr") return STD_ERROR_HANDLE;
  if (!identity) return 0;
  for (const DWORD standard : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(standard);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && IdentityOf(handle) == identity) return standard;
  }
  return 0;
}

// A C stream over a handle this process owns, in binary: no \r is added.
std::FILE* FileOn(HANDLE handle, std::string& problem) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0) {
    problem = std::strerror(errno);
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    _close(fd);
  }
  return file;
}

HANDLE HandleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

bool SetDeleteOnClose(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

Target LookAt(const std::string& path) {
  Target target;
  const std::wstring wide = Wide(path);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (path == "/dev/stdout" || path == "/dev/stderr") {
    target.kind = Kind::kStandardStream;
  } else if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes)) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) target.problem = ProblemOf(error);
    target.mode = 0666;
  } else {
    target.identity = IdentityOf(wide);
    target.mode = 0666;
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      target.kind = Kind::kFolder;
    } else if (StandardStreamNamed(path, target.identity) != 0) {
      target.kind = Kind::kStandardStream;
    } else {
      target.kind = Kind::kFile;
    }
  }
  return target;
}

std::FILE* OpenStream(const std::string& path, const Target& target, std::string& problem) {
  const DWORD standard = StandardStreamNamed(path, target.identity);
  const HANDLE process = GetCurrentProcess();
  HANDLE copy = nullptr;
  if (standard == 0 ||
      !DuplicateHandle(process, GetStdHandle(standard), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    problem = standard == 0 ? std::strerror(EBADF) : LastProblem();
    return nullptr;
  }
  return FileOn(copy, problem);
}

std::FILE* CreateTemporary(std::string& pattern, std::size_t suffix_length, bool by_name, std::string& problem) {
  const std::size_t marks = pattern.size() - suffix_length - 6;
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameCharacters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = 0; i < 6; ++i) pattern[marks + i] = kNameCharacters[pick(random)];
    const DWORD access = GENERIC_WRITE | (by_name ? 0 : DELETE);
    const HANDLE handle =
        CreateFileW(Wide(pattern).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      problem = LastProblem();
      return nullptr;
    }
    if (!by_name && !SetDeleteOnClose(handle, true)) {
      problem = LastProblem();
      CloseHandle(handle);
      DeleteFileW(Wide(pattern).c_str());
      return nullptr;
    }
    std::FILE* file = FileOn(handle, problem);
    if (file == nullptr) DeleteFileW(Wide(pattern).c_str());
    return file;
  }
  problem = std::strerror(EEXIST);
  return nullptr;
}

// The file stays open: closing it would remove it.
bool Seal(std::FILE*&, std::uint32_t, std::string&) { return true; }

// A file written by name was never set for deletion.
bool DeletePending(HANDLE handle) {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) && info.DeletePending;
}

bool PutInPlace(std::FILE*& file, const std::string& temporary, const std::string& path, std::string& problem) {
  const HANDLE handle = HandleOf(file);
  const bool pending = DeletePending(handle);
  if ((pending && !SetDeleteOnClose(handle, false)) ||
      !MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    problem = LastProblem();
    if (pending) SetDeleteOnClose(handle, true);
    return false;
  }
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  if (!closed) problem = std::strerror(errno);
  return closed;
}

void Discard(std::FILE*& file, const std::string& temporary) {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  DeleteFileW(Wide(temporary).c_str());
}

bool SameName(std::string_view a, std::string_view b) {
  const std::wstring wide_a = Wide(a);
  const std::wstring wide_b = Wide(b);
  return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

bool IsWritableFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  // A folder's read-only mark says nothing of writing into it.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace output::file_system
