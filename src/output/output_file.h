// Where every output of the program goes. A file is written under a
// temporary name beside the target and renamed into place by Commit, so it
// is whole or absent under its name, and a run that fails leaves the old
// file as it was; a replaced file keeps its mode. A stream (a character
// device, a FIFO, the program's own standard output or error) is written
// straight, with no temporary name and no rename. The descriptor is never
// 0, 1 or 2: standard output or error, when named, is written through a
// copy of its descriptor. On Windows the temporary file is gone when the
// process ends without Commit, even by a hard kill; the system calls are
// in file_system.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace output {

// The name that means the program's standard error, on every system.
inline constexpr const char* kStandardError = "/dev/stderr";

class OutputFile {
 public:
  // Opens the temporary file or the stream; ok() tells whether that
  // worked, problem() why not. With keep_extension the temporary file is
  // for another program (ffmpeg) to write by its name, which ends as the
  // target's does.
  explicit OutputFile(std::string path, bool keep_extension = false);
  ~OutputFile();  // without Commit, the temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return file_ != nullptr && problem_.empty(); }
  const std::string& path() const { return path_; }
  // Written straight: no temporary name, and no going back to the start.
  bool is_stream() const { return stream_; }
  // The file that holds the bytes until Commit: the temporary file, or the
  // stream's own path.
  const std::string& temporary_path() const { return temporary_; }
  // The open stream, for a child process to write to.
  std::FILE* stream() const { return stream_ ? file_ : nullptr; }
  // Why the file can't be made or a write failed; empty while all is well.
  const std::string& problem() const { return problem_; }

  // Each line goes out as it is written (for a trace someone watches).
  void LineBuffered() { line_buffered_ = true; }
  // False once any write has failed; the first failure's reason stays.
  bool Write(const void* data, std::size_t size);
  // Back to the start, to rewrite a header (not on a stream).
  bool Rewind();
  // Writes out what is buffered and closes the file; false if any byte
  // was lost.
  bool Complete();
  // Completes the file if that was not done and puts it in place.
  bool Commit();

 private:
  std::FILE* OpenTemporary(bool keep_extension, std::string& problem);
  // Keeps the first reason.
  void Fail(const std::string& why);

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool stream_ = false;
  bool completed_ = false;
  bool committed_ = false;
  bool line_buffered_ = false;
  std::uint32_t mode_ = 0;  // the mode the file gets in place
  std::string problem_;
};

// Whether path is a folder this process may write into.
bool IsWritableFolder(const std::string& path);

// Whether two output paths would land in the same file: the same file
// where it exists, the same name in the same folder where it does not.
// Streams (devices, FIFOs, standard output) may take more than one output.
bool SameOutputFile(const std::string& a, const std::string& b);

}  // namespace output
