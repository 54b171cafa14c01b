#include "host/browser/browser_host.h"

#include <algorithm>

#include "output/crc32.h"
#include "picture/dac_levels.h"
#include "pc/timing.h"

namespace host {

BrowserHost::BrowserHost(const Options& options, output::Trace& trace, ShowWords words, Page& page, Clock clock)
    : ProgramBoard(options, trace, words),
      page_(page),
      clock_(clock),
      answer_(options.port_digit),
      rgba_(static_cast<std::size_t>(pc::kFrameBytes) * 4),
      slice_start_ms_(page.NowMs()) {}

std::uint64_t BrowserHost::Pace(std::uint64_t next_event) {
  for (;;) {
    // Seek keys count while the listener stands still too (paused).
    if (clock_ == Clock::kListener) TakeSeekKeys();
    if (clock_ == Clock::kFast || before_start()) {
      GiveTurn();
      return next_event;
    }
    if (!show_base_) {
      show_base_ = timeline_.audio_frames();  // the sound goes on from here
      show_new_place_ = true;
    }
    const std::uint64_t reached = *show_base_ + Played();
    PresentUpTo(pc::AudioFrameTime(reached));
    const std::uint64_t limit = pc::AudioFrameTime(reached + kLeadFrames);
    if (limit > machine_.timer_time() && held_count_ < kHeldRetraces) return std::min(next_event, limit);
    // A paused listener would show nothing of the place sought until it
    // goes on: its first picture goes to the page now, a retrace early.
    if (show_new_place_ && held_count_ > 0) PresentUpTo(held_[held_first_].start);
    show_new_place_ = false;
    HandOverSound();
    page_.Wait();
  }
}

void BrowserHost::TakeSeekKeys() {
  while (const auto key = page_.TakeSeekKey()) SeekBy(*key);
  if (!seek_pending()) return;
  held_count_ = 0;
  sound_.clear();
  page_.DropSound();
  listener_base_ = page_.PlayedFrames();
  show_base_.reset();
  since_anchor_ = 0;
  TakeSeek();  // a seek back starts the show again from here
}

void BrowserHost::GiveTurn() {
  if (page_.NowMs() - slice_start_ms_ < kFastSliceMs) return;
  if (held_count_ > 0) Present(held_[(held_first_ + held_count_ - 1) % kHeldRetraces]);
  held_count_ = 0;
  page_.Wait();
  slice_start_ms_ = page_.NowMs();
}

std::uint8_t BrowserHost::ReadConsoleKey() {
  if (answer_) return static_cast<std::uint8_t>(*answer_);
  for (;;) {
    if (const auto key = page_.TakeKey()) {
      // Nobody sampled the keyboard port while the key read waited: it
      // shows the last code sent.
      while (const auto code = page_.TakeScanCode()) machine_.PressScanCode(*code);
      return *key;
    }
    page_.Wait();
  }
}

void BrowserHost::Finish() {
  if (clock_ == Clock::kListener) CatchUp();
  HandOverSound();
}

void BrowserHost::OnModeSet(std::uint8_t mode) {
  // A seek's run sets the mode the page shows already: the picture holds.
  if (before_start() && mode == page_mode_) return;
  // The page changes mode when the listener gets there, after the last
  // pictures of the old mode.
  if (clock_ == Clock::kListener && !before_start()) CatchUp();
  held_count_ = 0;
  shown_.reset();
  page_.ModeSet(mode);
  page_mode_ = mode;
}

void BrowserHost::PressKeys(std::uint64_t tick) {
  ProgramBoard::PressKeys(tick);
  // The page's keys wait for the show's clock, and for a seek on its way.
  if (machine_.vector(pc::kTimerVector) == nullptr || before_start()) return;
  if (const auto code = page_.TakeScanCode()) machine_.PressScanCode(*code);
}

void BrowserHost::PlaySound(std::span<const std::int16_t> stereo) {
  if (before_start()) return;
  since_anchor_ += stereo.size() / 2;
  sound_crc_ = output::Crc32(
      sound_crc_, {reinterpret_cast<const std::uint8_t*>(stereo.data()), stereo.size() * sizeof(std::int16_t)});
  sound_frames_ += stereo.size() / 2;
  if (clock_ == Clock::kListener) sound_.insert(sound_.end(), stereo.begin(), stereo.end());
}

void BrowserHost::ShowFrame(const pc::Retrace& retrace) {
  ProgramBoard::ShowFrame(retrace);
  if (before_start()) return;
  if (held_count_ == kHeldRetraces) {  // only the fast run, which shows the newest
    held_first_ = (held_first_ + 1) % kHeldRetraces;
    --held_count_;
  }
  HeldRetrace& slot = held_[(held_first_ + held_count_) % kHeldRetraces];
  slot.index = retrace.index;
  slot.start = retrace.start;
  slot.frame = retrace.frame;
  slot.dac = retrace.dac;
  ++held_count_;
}

void BrowserHost::CatchUp() {
  for (;;) {
    const std::uint64_t played = Played();
    PresentUpTo(pc::AudioFrameTime(show_base_.value_or(0) + played));
    if (played >= since_anchor_) return;
    HandOverSound();
    page_.Wait();
  }
}

// The frames since the anchor that the listener has reached.
std::uint64_t BrowserHost::Played() {
  const std::uint64_t played = page_.PlayedFrames();
  return std::min(played - std::min(played, listener_base_), since_anchor_ - held_sound_frames());
}

void BrowserHost::PresentUpTo(std::uint64_t time) {
  std::size_t reached = 0;
  while (reached < held_count_ && held_[(held_first_ + reached) % kHeldRetraces].start <= time) ++reached;
  if (reached == 0) return;
  Present(held_[(held_first_ + reached - 1) % kHeldRetraces]);
  held_first_ = (held_first_ + reached) % kHeldRetraces;
  held_count_ -= reached;
}

void BrowserHost::Present(const HeldRetrace& retrace) {
  if (shown_ && retrace.frame == shown_->frame && retrace.dac == shown_->dac) {
    page_.Picture({}, retrace.index);
    return;
  }
  shown_ = retrace;
  const auto colours = picture::DacToArgb(retrace.dac);
  std::uint8_t* out = rgba_.data();
  for (const std::uint8_t index : retrace.frame) {
    // The canvas takes R, G, B, A in that order.
    for (const int shift : {16, 8, 0, 24}) *out++ = static_cast<std::uint8_t>(colours[index] >> shift);
  }
  page_.Picture(rgba_, retrace.index);
}

void BrowserHost::HandOverSound() {
  if (sound_.empty()) return;
  page_.Sound(sound_);
  sound_.clear();
}

}  // namespace host
