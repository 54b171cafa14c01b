#include "output/trace.h"

#include <cinttypes>
#include <cstdarg>

#include "output/crc32.h"

namespace output {

std::uint32_t ScreenCrc(const pc::FrameBuffer& frame, const pc::DacPalette& dac) {
  return Crc32(Crc32(0, frame), dac);
}

bool Trace::Open(const std::string& path) {
  if (path == "-") {
    out_ = stderr;
    return true;
  }
  file_ = std::make_unique<OutputFile>(path);
  if (!file_->ok()) return false;
  out_ = file_->file();
  return true;
}

void Trace::Line(const char* format, ...) {
  if (!enabled()) return;
  std::lock_guard lock(mutex_);
  va_list args;
  va_start(args, format);
  std::vfprintf(out_, format, args);
  va_end(args);
}

void Trace::Position(std::uint64_t tick, std::uint16_t position) {
  Line("%" PRIu64 "\tpos\t%04x\n", tick, position);
}

void Trace::Enter(std::uint64_t tick, std::string_view routine) {
  Line("%" PRIu64 "\tenter\t%.*s\n", tick, static_cast<int>(routine.size()), routine.data());
}

void Trace::Frame(std::uint64_t tick, std::uint64_t n, const pc::FrameBuffer& frame,
                  const pc::DacPalette& dac) {
  if (!enabled()) return;
  Line("%" PRIu64 "\tframe\t%" PRIu64 "\t%08x\n", tick, n, ScreenCrc(frame, dac));
}

void Trace::Quit(std::uint64_t tick) { Line("%" PRIu64 "\tquit\n", tick); }

void Trace::End(std::uint64_t tick, int status) { Line("%" PRIu64 "\tend\t%d\n", tick, status); }

bool Trace::Close() {
  out_ = nullptr;
  if (!file_) return true;
  const bool ok = file_->Commit();
  file_.reset();
  return ok;
}

}  // namespace output
