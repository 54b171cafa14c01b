// The event trace: one event a line, tab-separated, led by the tick count.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "output/output_file.h"
#include "pc/board.h"
#include "pc/vga.h"

namespace output {

class Trace {
 public:
  Trace() = default;
  // Opens the trace; "-" is standard error. False, with the reason in
  // problem(), if the file can't be made.
  bool Open(const std::string& path);
  // Writes to a stream the caller keeps open.
  void WriteTo(std::FILE* stream) { stream_ = stream; }
  bool enabled() const { return (file_ != nullptr || stream_ != nullptr) && !muted_; }
  // A muted trace drops every event but the end until it is unmuted.
  void set_muted(bool muted) { muted_ = muted; }
  const std::string& problem() const;

  void Position(std::uint64_t tick, std::uint16_t position);
  void Enter(std::uint64_t tick, std::string_view routine);
  void Frame(std::uint64_t tick, std::uint64_t n, const pc::FrameBuffer& frame, const pc::DacPalette& dac);
  void Quit(std::uint64_t tick);
  void End(std::uint64_t tick, int status);
  // Writes everything out; false if any line was lost.
  bool Finish();
  // Puts the finished file in place.
  bool Commit();
  // Lets the file go: one that was not put in place is removed.
  void Close();

 private:
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::mutex mutex_;  // the tick and the main thread both write
  std::unique_ptr<OutputFile> file_;
  std::FILE* stream_ = nullptr;
  std::atomic<bool> muted_{false};
};

// The CRC-32 of the frame buffer followed by the DAC.
std::uint32_t ScreenCrc(const pc::FrameBuffer& frame, const pc::DacPalette& dac);

}  // namespace output
