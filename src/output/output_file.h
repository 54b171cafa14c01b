// A file written completely or not at all: it is written under a temporary
// name beside the target and renamed into place by Commit.
#pragma once

#include <cstdio>
#include <string>

namespace output {

class OutputFile {
 public:
  // Opens the temporary file; ok() tells whether that worked. With
  // keep_extension the temporary name ends as the target's does, for
  // writers (ffmpeg) that choose the format by the name.
  explicit OutputFile(std::string path, bool keep_extension = false);
  ~OutputFile();  // without Commit, the temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return file_ != nullptr; }
  std::FILE* file() { return file_; }
  const std::string& path() const { return path_; }
  const std::string& temporary_path() const { return temporary_; }
  bool Commit();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

// Whether path is a folder this process may write into.
bool IsWritableFolder(const std::string& path);

}  // namespace output
