// The page's side of the browser host: each call goes to the page's script
// (browser/library.js hands them to page.js). Wait suspends the show's
// stack until the page's next event (emscripten's asyncify).
#include "host/browser/browser_page_js.h"

extern "C" {
void corvaxil_page_wait();
double corvaxil_page_now_ms();
// Counts cross as doubles, which hold whole numbers exactly up to 2^53, far beyond what a 32-bit
// int could carry.
double corvaxil_page_played_frames();
void corvaxil_page_sound(const std::int16_t* stereo, int frames);
void corvaxil_page_picture(const std::uint8_t* rgba, double retrace);
void corvaxil_page_print(const char* text, int length);
void corvaxil_page_mode_set(int mode);
int corvaxil_page_take_key();
int corvaxil_page_take_scan_code();
int corvaxil_page_take_seek_key();
void corvaxil_page_drop_sound();
void corvaxil_page_refuse(const char* message, int length);
void corvaxil_page_end(int status, double sound_crc, double sound_frames);
}

namespace host {
namespace {

// A negative answer means that nothing is waiting, so code 0 still counts as a real one: -1 gives
// no value, 30 gives 30. Only the low eight bits are kept.
std::optional<std::uint8_t> Code(int code) {
  if (code < 0) return std::nullopt;
  return static_cast<std::uint8_t>(code);
}

}  // namespace

void JsPage::Wait() { corvaxil_page_wait(); }
double JsPage::NowMs() { return corvaxil_page_now_ms(); }
std::uint64_t JsPage::PlayedFrames() { return static_cast<std::uint64_t>(corvaxil_page_played_frames()); }

void JsPage::Sound(std::span<const std::int16_t> stereo) {
  // The span counts samples, the script takes stereo frames: 1,024 samples go over as 512.
  // BrowserHost clears its buffer right after this call, so the script cannot keep the pointer.
  corvaxil_page_sound(stereo.data(), static_cast<int>(stereo.size() / 2));
}

void JsPage::Picture(std::span<const std::uint8_t> rgba, std::uint64_t retrace) {
  // Null tells the script that the picture is unchanged; an empty span's own data pointer is not
  // bound to be null.
  corvaxil_page_picture(rgba.empty() ? nullptr : rgba.data(), static_cast<double>(retrace));
}

void JsPage::Print(std::string_view text) { corvaxil_page_print(text.data(), static_cast<int>(text.size())); }
void JsPage::ModeSet(std::uint8_t mode) { corvaxil_page_mode_set(mode); }
std::optional<std::uint8_t> JsPage::TakeKey() { return Code(corvaxil_page_take_key()); }
std::optional<std::uint8_t> JsPage::TakeScanCode() { return Code(corvaxil_page_take_scan_code()); }

std::optional<SeekKey> JsPage::TakeSeekKey() {
  const auto key = Code(corvaxil_page_take_seek_key());
  // A number above kShowStart counts as no key, so the cast cannot go past that value. It also
  // ends BrowserHost's loop over the waiting seek keys for that pass.
  if (!key || *key > static_cast<int>(SeekKey::kShowStart)) return std::nullopt;
  return static_cast<SeekKey>(*key);
}

void JsPage::DropSound() { corvaxil_page_drop_sound(); }

void JsPage::Refuse(std::string_view message) {
  corvaxil_page_refuse(message.data(), static_cast<int>(message.size()));
}

void JsPage::End(int status, std::uint32_t sound_crc, std::uint64_t sound_frames) {
  corvaxil_page_end(status, sound_crc, static_cast<double>(sound_frames));
}

}  // namespace host
