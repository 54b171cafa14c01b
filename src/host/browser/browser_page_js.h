// The page that the page's script provides, in the browser build.
#pragma once

#include "host/browser/browser_page.h"

namespace host {

class JsPage : public Page {
 public:
  void Wait() override;
  double NowMs() override;
  std::uint64_t PlayedFrames() override;
  void Sound(std::span<const std::int16_t> stereo) override;
  void Picture(std::span<const std::uint8_t> rgba, std::uint64_t retrace) override;
  void Print(std::string_view text) override;
  void ModeSet(std::uint8_t mode) override;
  std::optional<std::uint8_t> TakeKey() override;
  std::optional<std::uint8_t> TakeScanCode() override;
  std::optional<SeekKey> TakeSeekKey() override;
  void DropSound() override;

  // The show did not start: why, in one line.
  void Refuse(std::string_view message);
  // The show ended with this status, having made this sound.
  void End(int status, std::uint32_t sound_crc, std::uint64_t sound_frames);
};

}  // namespace host
