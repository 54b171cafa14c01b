// A trace kept in memory, for a host run in the test's process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "output/trace.h"

namespace host_tests {

class TraceText {
 public:
  TraceText() : stream_(open_memstream(&data_, &size_)) { trace.WriteTo(stream_); }
  ~TraceText() {
    std::fclose(stream_);
    std::free(data_);
  }
  TraceText(const TraceText&) = delete;
  TraceText& operator=(const TraceText&) = delete;
  std::string text() {
    std::fflush(stream_);
    return std::string(data_, size_);
  }
  output::Trace trace;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

}  // namespace host_tests
