// src/host/browser: the page's one-clock host, with the page's HTML, script and sound worklet.
//
// The browser host: the machine's timeline on one clock, as the headless
// host steps it, paced by the sound the page has played. Show time may run
// ahead of the listener by a fixed lead and no further, so the sound and
// the pictures held for the page are bounded by show time whatever the
// page's pace; each picture goes to the canvas when the listener reaches
// its retrace. Where the show must wait (its Halt, the key read) the page
// gets its turn. A seek drops what is held and runs the show on the virtual
// clock, unpaced and silent, to the point sought (ProgramBoard's start
// point); the listener's clock is anchored anew where the sound resumes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/browser/browser_page.h"
#include "host/board/program_board.h"

namespace host {

// Sound made ahead of the listener, in frames: an eighth of a second.
inline constexpr std::uint64_t kLeadFrames = 5512;
// Retrace pictures held for the page at most; the lead needs about eleven.
inline constexpr std::size_t kHeldRetraces = 16;
// The fast run gives the page a turn this often, in wall milliseconds.
inline constexpr double kFastSliceMs = 50;

class BrowserHost : public ProgramBoard {
 public:
  // kListener: paced by the sound played. kFast: the virtual clock as fast
  // as it goes; the sound is counted, not played.
  enum class Clock { kListener, kFast };

  BrowserHost(const Options& options, output::Trace& trace, ShowWords words, Page& page, Clock clock);


  // Hands over what is still held once the show has ended.
  void Finish();

  // All the sound the show made from its start point: its CRC-32 as
  // little-endian 16-bit samples, and its length in frames.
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

  // Waits while the show is a lead ahead of the listener or the held
  // pictures are full, presenting what the listener reaches; then lets
  // time run up to the lead.
  std::uint64_t Pace(std::uint64_t next_event) override;
  std::uint8_t ReadConsoleKey() override;
  void PrintToConsole(std::string_view text) override { page_.Print(text); }
  void PressKeys(std::uint64_t tick) override;
  void PlaySound(std::span<const std::int16_t> stereo) override;
  void ShowFrame(const pc::Retrace& retrace) override;
  void OnModeSet(std::uint8_t mode) override;

  // The fast run's turn for the page, every slice of wall time.
  void GiveTurn();
  // Takes the page's seek keys; a seek drops what is held for the page.
  void TakeSeekKeys();
  // Waits until the listener has reached everything made.
  void CatchUp();
  std::uint64_t Played();
  void PresentUpTo(std::uint64_t time);
  void Present(const HeldRetrace& retrace);
  void HandOverSound();

  Page& page_;
  Clock clock_;
  std::optional<char> answer_;
  std::vector<std::int16_t> sound_;  // made, not yet handed over
  std::uint64_t sound_frames_ = 0;
  std::uint32_t sound_crc_ = 0;
  // The listener's clock: where its count stood and where in the show's
  // sound it was when last anchored, and the frames made since.
  std::uint64_t listener_base_ = 0;
  std::optional<std::uint64_t> show_base_;
  bool show_new_place_ = false;  // anchored anew, nothing of the new place shown yet
  std::uint64_t since_anchor_ = 0;
  std::uint8_t page_mode_ = 3;
  std::array<HeldRetrace, kHeldRetraces> held_{};
  std::size_t held_first_ = 0;
  std::size_t held_count_ = 0;
  std::optional<HeldRetrace> shown_;  // the picture on the canvas
  std::vector<std::uint8_t> rgba_;
  double slice_start_ms_ = 0;
};

}  // namespace host
