/*
 * Writes a file under a temporary name beside its target and renames it only when complete, so the
 * target never holds half a file.
 */
#include "host/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace host {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  // Kept in the target's folder because rename can't cross file systems; mkstemp fills in the X's.
  temporary_ = path_ + ".partXXXXXX";
  const int fd = mkstemp(temporary_.data());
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
  // Tells the destructor that nothing is left to close or remove.
  file_ = nullptr;
  // mkstemp creates the file readable by the owner only; give it the usual mode.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
  umask(mask);
  chmod(temporary_.c_str(), 0666 & ~mask);
  if (written && closed && std::rename(temporary_.c_str(), path_.c_str()) == 0) return true;
  unlink(temporary_.c_str());
  return false;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
  OutputFile out(path);
  if (!out.ok()) return false;
  // On a short write the destructor removes the temporary file.
  if (std::fwrite(data, 1, size, out.file()) != size) return false;
  return out.Commit();
}

}  // namespace host
