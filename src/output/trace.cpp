/*
 * Formats events as text lines and sends them to an opened file or, without one, to a stream the
 * caller lent. The event methods go through Line, which drops them while muted and writes under a
 * mutex. A file is put in place by Finish and then Commit.
 */
#include "output/trace.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "output/crc32.h"

namespace output {

std::uint32_t ScreenCrc(const pc::FrameBuffer& frame, const pc::DacPalette& dac) {
  return Crc32(Crc32(0, frame), dac);
}

bool Trace::Open(const std::string& path) {
  file_ = std::make_unique<OutputFile>(path == "-" ? kStandardError : path);
  // A trace on a terminal or a pipe is read as the show runs.
  if (file_->is_stream()) file_->LineBuffered();
  return file_->ok();
}

const std::string& Trace::problem() const {
  static const std::string kNone;
  return file_ ? file_->problem() : kNone;
}

void Trace::Line(const char* format, ...) {
  if (!enabled()) return;
  char line[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, or a negative number on error: 300 is cut to the 255
  // characters the buffer holds, and -1 becomes 0.
  const std::size_t size = std::min(sizeof line - 1, static_cast<std::size_t>(std::max(length, 0)));
  std::lock_guard lock(mutex_);
  if (file_) {
    file_->Write(line, size);
  } else {
    std::fwrite(line, 1, size, stream_);
  }
}

void Trace::Position(std::uint64_t tick, std::uint16_t position) {
  Line("%" PRIu64 "\tpos\t%04x\n", tick, position);
}

void Trace::Enter(std::uint64_t tick, std::string_view routine) {
  Line("%" PRIu64 "\tenter\t%.*s\n", tick, static_cast<int>(routine.size()), routine.data());
}

void Trace::Frame(std::uint64_t tick, std::uint64_t n, const pc::FrameBuffer& frame,
                  const pc::DacPalette& dac) {
  // Line checks this too, but only after the CRC of the whole screen has been computed for it.
  if (!enabled()) return;
  Line("%" PRIu64 "\tframe\t%" PRIu64 "\t%08x\n", tick, n, ScreenCrc(frame, dac));
}

void Trace::Quit(std::uint64_t tick) { Line("%" PRIu64 "\tquit\n", tick); }

// The program's status, not the show's: written even before the start point.
void Trace::End(std::uint64_t tick, int status) {
  // The mute is not restored, so events after this one are written too.
  muted_ = false;
  Line("%" PRIu64 "\tend\t%d\n", tick, status);
}

bool Trace::Finish() { return !file_ || file_->Complete(); }

bool Trace::Commit() { return !file_ || file_->Commit(); }

void Trace::Close() {
  std::lock_guard lock(mutex_);
  file_.reset();
}

}  // namespace output
