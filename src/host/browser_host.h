// The browser host: the headless host's stepping on the virtual clock, paced
// by the sound the page has played. The show runs ahead of the listener by
// a fixed lead and no further, so the sound and the pictures it holds for
// the page are bounded by show time whatever the page's pace; each picture
// goes to the canvas when the listener reaches its retrace. The show's
// blocking waits (Halt, the key read) give the page its turn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/browser_page.h"
#include "host/virtual_host.h"

namespace host {

// Sound made ahead of the listener, in frames: an eighth of a second.
inline constexpr std::uint64_t kLeadFrames = 5512;
// Retrace pictures held for the page at most; the lead needs about eleven.
inline constexpr std::size_t kHeldRetraces = 16;
// The fast run gives the page a turn this often, in wall milliseconds.
inline constexpr double kFastSliceMs = 20;

class BrowserHost : public VirtualHost {
 public:
  // kListener: paced by the sound played. kFast: the virtual clock as fast
  // as it goes; the sound is counted, not played.
  enum class Pace { kListener, kFast };

  BrowserHost(const Options& options, output::Trace& trace, ShowWords words, Page& page, Pace pace);

  void Halt() override;
  std::uint8_t ReadKey() override;
  void PrintString(std::string_view text) override { page_.Print(text); }
  void PrintChar(char c) override { page_.Print(std::string_view(&c, 1)); }

  // Hands over what is still held once the show has ended.
  void Finish();

  // All the sound the show made: its CRC-32 as little-endian 16-bit
  // samples, and its length in frames.
  std::uint32_t sound_crc() const { return sound_crc_; }
  std::uint64_t sound_frames() const { return sound_frames_; }
  // What the host holds for the page now, in frames of sound and pictures.
  std::uint64_t held_sound_frames() const { return sound_.size() / 2; }
  std::size_t held_pictures() const { return held_count_; }

 private:
  struct HeldRetrace {
    std::uint64_t index = 0;
    std::uint64_t start = 0;
    pc::FrameBuffer frame{};
    pc::DacPalette dac{};
  };

  void OnModeSet(std::uint8_t mode) override;
  std::optional<std::uint8_t> ScanCodeBefore(std::uint64_t next) override;

  void OnSound(std::span<const std::int16_t> stereo);
  void OnRetrace(const Retrace& retrace);
  // Waits while the show is a lead ahead of the listener or the held
  // pictures are full; presents what the listener has reached.
  void KeepPace();
  // Waits until the listener has reached everything made.
  void CatchUp();
  std::uint64_t Played();
  void PresentUpTo(std::uint64_t time);
  void Present(const HeldRetrace& retrace);
  void HandOverSound();

  Page& page_;
  Pace pace_;
  std::optional<char> answer_;
  std::vector<std::int16_t> sound_;  // made, not yet handed over
  std::uint64_t sound_frames_ = 0;
  std::uint32_t sound_crc_ = 0;
  std::array<HeldRetrace, kHeldRetraces> held_{};
  std::size_t held_first_ = 0;
  std::size_t held_count_ = 0;
  std::vector<std::uint8_t> rgba_;
  double slice_start_ms_ = 0;
};

}  // namespace host
