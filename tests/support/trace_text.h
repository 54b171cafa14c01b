// A trace kept in memory, for a host run in the test's process.
#pragma once

#include <cstdio>
#include <string>

#include "output/trace.h"

namespace host_tests {

// In a temporary file, which every system has.
class TraceText {
 public:
  TraceText() : stream_(std::tmpfile()) { trace.WriteTo(stream_); }
  ~TraceText() { std::fclose(stream_); }
  TraceText(const TraceText&) = delete;
  TraceText& operator=(const TraceText&) = delete;
  std::string text() {
    std::string written;
    std::rewind(stream_);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream_)) > 0;) written.append(buffer, n);
    std::fseek(stream_, 0, SEEK_END);  // later lines go after these
    return written;
  }
  output::Trace trace;

 private:
  std::FILE* stream_;
};

}  // namespace host_tests
