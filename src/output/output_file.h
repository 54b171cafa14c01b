// Where every output of the program goes. A file is written under a
// temporary name beside the target and renamed into place by Commit, so it
// is whole or absent under its name, and a run that fails leaves the old
// file as it was; a replaced file keeps its mode. A stream (a character
// device, a FIFO, the program's own standard output or error) is written
// straight, with no temporary name and no rename. The descriptor is never
// 0, 1 or 2: standard output or error, when named, is written through a
// copy of its descriptor.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace output {

// The name that means the program's standard error.
inline constexpr const char* kStandardError = "/dev/stderr";

class OutputFile {
 public:
  // Opens the temporary file or the stream; ok() tells whether that
  // worked, problem() why not. With keep_extension the temporary name ends
  // as the target's does, for writers (ffmpeg) that look at the name.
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
  int descriptor() const;
  // Why the file can't be made or a write failed; empty while all is well.
  const std::string& problem() const { return problem_; }

  // Each line goes out as it is written (for a trace someone watches).
  void LineBuffered();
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
  // The descriptor of the temporary file or the stream, or -1.
  int Open(bool keep_extension);
  // Keeps the first reason; returns -1.
  int Fail(int error);
  int Fail(const std::string& why);

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool stream_ = false;
  bool completed_ = false;
  bool committed_ = false;
  mode_t mode_ = 0;  // the mode the file gets in place
  std::string problem_;
};

// Whether path is a folder this process may write into.
bool IsWritableFolder(const std::string& path);

// Whether two output paths would land in the same file: the same file
// where it exists, the same name in the same folder where it does not.
// Streams (devices, FIFOs, standard output) may take more than one output.
bool SameOutputFile(const std::string& a, const std::string& b);

}  // namespace output
