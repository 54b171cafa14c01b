// The VGA as far as the show uses it: mode set, the mode 0x13 frame buffer,
// the DAC write port pair and the retrace bit of the input status port.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "pc/board.h"

namespace pc {

using DacPalette = std::array<std::uint8_t, 768>;

class Vga {
 public:
  // A mode set clears the frame buffer and the DAC and restarts the frame timing.
  void SetMode(std::uint8_t mode, std::uint64_t now);
  std::uint8_t mode() const { return mode_; }

  FrameBuffer& frame() { return frame_; }
  const FrameBuffer& frame() const { return frame_; }
  const DacPalette& dac() const { return dac_; }

  void WriteDacIndex(std::uint8_t index);
  void WriteDacData(std::uint8_t level);

  std::uint8_t InputStatus(std::uint64_t now) const;

  // Retrace n after the last mode set starts and ends at these times.
  std::uint64_t RetraceStart(std::uint64_t n) const;
  std::uint64_t RetraceEnd(std::uint64_t n) const;
  // The first retrace whose start lies at or after time t.
  std::uint64_t RetraceIndexFrom(std::uint64_t t) const;
  // The number of the graphics-mode retrace that starts at t, if one does:
  // the frames that the hosts show and record.
  std::optional<std::uint64_t> GraphicsRetraceAt(std::uint64_t t) const;
  // The next time after now at which the retrace bit changes.
  std::uint64_t NextEdgeAfter(std::uint64_t now) const;

 private:
  std::uint8_t mode_ = 3;
  std::uint64_t epoch_ = 0;
  FrameBuffer frame_{};
  DacPalette dac_{};
  int dac_entry_ = 0;
  int dac_component_ = 0;
};

}  // namespace pc
