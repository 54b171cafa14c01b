/*
 * Keeps the palette's write position and derives the retrace from the clock alone, with nothing to
 * advance per frame. Retrace times are computed from the last mode set, so rounding does not build
 * up.
 */
#include "pc/vga.h"

#include "pc/timing.h"

namespace pc {

void Vga::SetMode(std::uint8_t mode, std::uint64_t now) {
  mode_ = mode;
  epoch_ = now;
  frame_.fill(0);
  dac_.fill(0);
  dac_entry_ = 0;
  dac_component_ = 0;
}

void Vga::WriteDacIndex(std::uint8_t index) {
  dac_entry_ = index;
  dac_component_ = 0;
}

void Vga::WriteDacData(std::uint8_t level) {
  dac_[static_cast<std::size_t>(dac_entry_ * 3 + dac_component_)] = level & 0x3F;
  if (++dac_component_ == 3) {
    dac_component_ = 0;
    // After entry 255 the position wraps to 0.
    dac_entry_ = (dac_entry_ + 1) & 0xFF;
  }
}

std::uint64_t Vga::RetraceStart(std::uint64_t n) const {
  return epoch_ + DotsToClocks(kRetraceStartDot + n * kDotsPerFrame);
}

std::uint64_t Vga::RetraceEnd(std::uint64_t n) const {
  return epoch_ + DotsToClocks(kRetraceEndDot + n * kDotsPerFrame);
}

std::uint64_t Vga::RetraceIndexFrom(std::uint64_t t) const {
  // Also covers times before the mode set, where t - epoch_ would wrap.
  if (t <= RetraceStart(0)) return 0;
  const std::uint64_t dots = (t - epoch_) * kDotHz / kPitHz;
  // Only an estimate, since the divisions round down; the loops below settle on the first start at
  // or after t.
  std::uint64_t n = dots > kRetraceStartDot ? (dots - kRetraceStartDot) / kDotsPerFrame : 0;
  while (n > 0 && RetraceStart(n - 1) >= t) --n;
  while (RetraceStart(n) < t) ++n;
  return n;
}

std::optional<std::uint64_t> Vga::GraphicsRetraceAt(std::uint64_t t) const {
  if (mode_ != 0x13) return std::nullopt;
  const std::uint64_t n = RetraceIndexFrom(t);
  if (RetraceStart(n) != t) return std::nullopt;
  return n;
}

std::uint8_t Vga::InputStatus(std::uint64_t now) const {
  const std::uint64_t next = RetraceIndexFrom(now + 1);  // first start after now
  // With epoch 0 the first retrace runs from clock 15622 up to, but not including, 15698; next is
  // 0 before it and 1 within it.
  const bool in_retrace = next > 0 && now < RetraceEnd(next - 1);
  return in_retrace ? static_cast<std::uint8_t>(kRetraceBit | 0x01) : 0;
}

std::uint64_t Vga::NextEdgeAfter(std::uint64_t now) const {
  const std::uint64_t next = RetraceIndexFrom(now + 1);
  if (next > 0 && now < RetraceEnd(next - 1)) return RetraceEnd(next - 1);
  return RetraceStart(next);
}

}  // namespace pc
