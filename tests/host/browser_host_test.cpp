// The browser host on a scripted page: whatever the listener's pace, the
// show is the headless show (trace, sound, pictures), it runs no more than
// its lead ahead of the listener, and what it holds for the page stays
// bounded; keys reach the key read and the keyboard port as they came.
#include "host/browser/browser_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/board/play.h"
#include "host/headless/virtual_host.h"
#include "music/clock.h"
#include "output/crc32.h"
#include "picture/dac_levels.h"
#include "output/trace.h"
#include "pc/timing.h"
#include "support/trace_text.h"

namespace {

// Runs the same show twice, once on the VirtualHost as the reference and once on the BrowserHost
// with a ScriptedPage as its listener, and compares traces, sound checksums and sampled pictures.
// The page moves time on only in Wait, where it also plays sound, releases keys and calls the
// test's own check. RunHeadless and RunInPage each do one whole run. These words point the hosts
// at the music's global position and quit flag, which the runs share.
const host::ShowWords kWords{&music::MusicPosition, &music::QuitFlag};

using host_tests::TraceText;

struct Headless {
  std::string trace;
  std::uint32_t sound_crc = 0;
  std::map<std::uint64_t, std::vector<std::uint8_t>> rgb;  // every tenth retrace
};

Headless RunHeadless(const host::Options& options) {
  Headless run;
  TraceText trace;
  host::VirtualHost board(options, trace.trace, kWords);
  board.set_audio_sink([&](std::span<const std::int16_t> stereo) {
    run.sound_crc = output::Crc32(
        run.sound_crc, {reinterpret_cast<const std::uint8_t*>(stereo.data()), stereo.size() * sizeof(std::int16_t)});
  });
  board.set_frame_sink([&](const pc::Retrace& r) {
    if (r.index % 10 == 0) run.rgb[r.index] = picture::ScreenToRgb(r.frame, r.dac);
  });
  host::Play(board, trace.trace);
  run.trace = trace.text();
  return run;
}

// A listener that plays what it was handed at the wall clock's pace; each
// wait lasts `wait_ms(n)` for the n-th wait. Keys arrive at chosen waits.
class ScriptedPage : public host::Page {
 public:
  std::function<double(int)> wait_ms = [](int) { return 11.6; };
  std::map<int, std::vector<std::uint8_t>> keys_at_wait;
  std::map<int, std::vector<std::uint8_t>> scan_codes_at_wait;
  std::function<void()> on_wait;  // checks, at every wait
  std::deque<host::SeekKey> seek_keys;
  bool paused = false;  // the listener stands still

  void Wait() override {
    now_ms_ += wait_ms(waits_);
    ++waits_;
    if (!paused) played_ = std::min(handed_, played_ + static_cast<std::uint64_t>(wait_ms(waits_ - 1) * 44.1));
    for (const auto k : keys_at_wait[waits_]) keys_.push_back(k);
    for (const auto c : scan_codes_at_wait[waits_]) scan_codes_.push_back(c);
    if (on_wait) on_wait();
  }
  double NowMs() override { return now_ms_; }
  std::uint64_t PlayedFrames() override { return played_; }
  void Sound(std::span<const std::int16_t> stereo) override {
    sound_crc = output::Crc32(
        sound_crc, {reinterpret_cast<const std::uint8_t*>(stereo.data()), stereo.size() * sizeof(std::int16_t)});
    handed_ += stereo.size() / 2;
  }
  void Picture(std::span<const std::uint8_t> rgba, std::uint64_t retrace) override {
    pictures.push_back({retrace, played_});
    if (!rgba.empty()) {
      shown_rgb_.clear();
      for (std::size_t i = 0; i < rgba.size(); i += 4) shown_rgb_.insert(shown_rgb_.end(), &rgba[i], &rgba[i + 3]);
    }
    if (retrace % 10 == 0) sampled_rgb[retrace] = shown_rgb_;
  }
  void Print(std::string_view text) override { console.append(text); }
  void ModeSet(std::uint8_t mode) override { console.append("[mode " + std::to_string(mode) + "]"); }
  std::optional<std::uint8_t> TakeKey() override { return Take(keys_); }
  std::optional<std::uint8_t> TakeScanCode() override { return Take(scan_codes_); }
  std::optional<host::SeekKey> TakeSeekKey() override {
    if (seek_keys.empty()) return std::nullopt;
    const host::SeekKey key = seek_keys.front();
    seek_keys.pop_front();
    return key;
  }
  void DropSound() override { handed_ = played_; }  // what was not played is gone

  struct Shown {
    std::uint64_t retrace;
    std::uint64_t played;
  };
  std::vector<Shown> pictures;
  std::map<std::uint64_t, std::vector<std::uint8_t>> sampled_rgb;
  std::string console;
  std::uint32_t sound_crc = 0;
  std::uint64_t handed() const { return handed_; }
  std::uint64_t played() const { return played_; }
  int waits() const { return waits_; }

 private:
  static std::optional<std::uint8_t> Take(std::deque<std::uint8_t>& queue) {
    if (queue.empty()) return std::nullopt;
    const std::uint8_t value = queue.front();
    queue.pop_front();
    return value;
  }
  double now_ms_ = 0;
  int waits_ = 0;
  std::uint64_t handed_ = 0;
  std::uint64_t played_ = 0;
  std::deque<std::uint8_t> keys_;
  std::deque<std::uint8_t> scan_codes_;
  std::vector<std::uint8_t> shown_rgb_;
};

struct Browser {
  std::string trace;
  int status = -1;
};

// Plays one whole show on the page and returns its trace and exit status. The check, if given,
// runs at every wait through a callback that refers to locals of this function, so the page must
// not wait again after the return. The checksums are compared after Finish, and show that the page
// received the very sound the host counted.
Browser RunInPage(const host::Options& options, ScriptedPage& page, host::BrowserHost::Clock clock,
                  const std::function<void(const host::BrowserHost&)>& check = {}) {
  TraceText trace;
  auto board = std::make_unique<host::BrowserHost>(options, trace.trace, kWords, page, clock);
  if (check) page.on_wait = [&] { check(*board); };
  Browser run;
  run.status = host::Play(*board, trace.trace);
  board->Finish();
  run.trace = trace.text();
  EXPECT_EQ(board->sound_crc(), page.sound_crc);
  return run;
}

// The port answer and the Esc come from the options, not from page keys, so the headless and the
// browser run get the same input at the same tick.
host::Options EndingAt(std::uint64_t esc_tick) {
  host::Options options;
  options.port_digit = '1';
  options.esc_at_tick = esc_tick;
  return options;
}

TEST(BrowserHost, AnyListenerPaceGivesTheHeadlessShowWithBoundedHolding) {
  // Twelve seconds of show, Esc at tick 600.
  const host::Options options = EndingAt(600);
  const Headless headless = RunHeadless(options);
  const struct {
    const char* name;
    std::function<double(int)> wait_ms;
  } paces[] = {
      {"a worklet's reports", [](int) { return 11.6; }},
      {"animation frames", [](int) { return 16.7; }},
      {"a 500 ms stall", [](int n) { return n == 300 ? 500.0 : 11.6; }},
      {"a background tab", [](int) { return 1000.0; }},
      {"uneven", [](int n) { return n % 7 == 0 ? 90.0 : 2.0; }},
  };
  for (const auto& pace : paces) {
    SCOPED_TRACE(pace.name);
    ScriptedPage page;
    page.wait_ms = pace.wait_ms;
    std::uint64_t most_ahead = 0;
    std::size_t most_pictures = 0;
    const Browser run = RunInPage(options, page, host::BrowserHost::Clock::kListener, [&](const host::BrowserHost& b) {
      // Both peaks are taken at every wait, just after the listener has played on; a single look
      // at the end would miss a passing excess.
      most_ahead = std::max(most_ahead, b.sound_frames() - page.played());
      most_pictures = std::max(most_pictures, b.held_pictures());
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.trace, headless.trace);
    EXPECT_EQ(page.sound_crc, headless.sound_crc);
    EXPECT_LE(most_ahead, host::kLeadFrames + 1);
    EXPECT_LT(most_pictures, host::kHeldRetraces);
    ASSERT_FALSE(page.pictures.empty());
    for (std::size_t i = 1; i < page.pictures.size(); ++i) {
      // Pictures may be skipped when the listener is slow, but none is shown twice or out of
      // order.
      ASSERT_LT(page.pictures[i - 1].retrace, page.pictures[i].retrace);
    }
    for (const auto& [retrace, rgb] : page.sampled_rgb) EXPECT_EQ(rgb, headless.rgb.at(retrace)) << retrace;
    // The listener's pace shows: a steady one sees nearly every retrace.
    if (pace.wait_ms(0) < 12 && pace.wait_ms(300) < 12) {
      // The headless run kept one retrace in ten, so size * 10 is about their total, and nine
      // tenths of that must be shown. Probing waits 0 and 300 leaves only the first pace here: the
      // stall is 500 ms at 300 and the uneven pace 90 ms at 0.
      EXPECT_GT(page.pictures.size(), headless.rgb.size() * 10 * 9 / 10);
    }
  }
}

// A trace line starts with its tick number, followed by a tab.
std::uint64_t TickOf(const std::string& line) { return std::stoull(line.substr(0, line.find('\t'))); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // Each line must end in a newline. After the last one the position equals the size and the loop
  // ends; without it npos + 1 would wrap to 0 and start over.
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) lines.push_back(text.substr(at, text.find('\n', at) - at));
  return lines;
}

TEST(BrowserHost, AfterSeeksOnAndBackTheShowGoesOnAsTheUnbrokenShowDoes) {
  const host::Options options = EndingAt(1500);
  const Headless headless = RunHeadless(options);
  const std::vector<std::string> unbroken = Lines(headless.trace);
  ScriptedPage page;
  page.on_wait = [&] {
    if (page.waits() == 500) page.seek_keys.push_back(host::SeekKey::kOn);
    // Both back keys are queued in the same wait, so the host finds them together.
    if (page.waits() == 900) page.seek_keys.insert(page.seek_keys.end(), {host::SeekKey::kBack, host::SeekKey::kBack});
    if (page.waits() == 1300) page.seek_keys.push_back(host::SeekKey::kNextScene);
  };
  TraceText trace;
  auto board = std::make_unique<host::BrowserHost>(options, trace.trace, kWords, page,
                                                   host::BrowserHost::Clock::kListener);
  EXPECT_EQ(host::Play(*board, trace.trace), 0);
  const std::vector<std::string> lines = Lines(trace.text());
  // Cut where the ticks jump: each piece is the unbroken show from where it begins.
  std::size_t pieces = 0;
  for (std::size_t begin = 0; begin < lines.size();) {
    std::size_t end = begin + 1;
    // A piece goes on while the tick stays or rises by at most 2; a fall or a larger rise marks a
    // seek.
    while (end < lines.size() && TickOf(lines[end]) >= TickOf(lines[end - 1]) &&
           TickOf(lines[end]) <= TickOf(lines[end - 1]) + 2)
      ++end;
    std::size_t from = 0;
    // A scene's start begins at its enter line, a tick's at its first line.
    while (from < unbroken.size() && TickOf(unbroken[from]) < TickOf(lines[begin])) ++from;
    // Several lines can share a tick, so the text decides which of them the piece begins with.
    while (from < unbroken.size() && TickOf(unbroken[from]) == TickOf(lines[begin]) && unbroken[from] != lines[begin])
      ++from;
    // The last line of each piece is left out of the comparison. If no starting line was found,
    // at() throws and the test fails.
    for (std::size_t i = begin; i < end - 1; ++i) ASSERT_EQ(lines[i], unbroken.at(from + i - begin)) << "piece " << pieces;
    ++pieces;
    begin = end;
  }
  // One piece before the first seek and one after each of the three waits with seek keys; the two
  // back keys make a single cut.
  EXPECT_EQ(pieces, 4u);
  for (const auto& [retrace, rgb] : page.sampled_rgb) EXPECT_EQ(rgb, headless.rgb.at(retrace)) << retrace;
}

TEST(BrowserHost, ASeekWhilePausedShowsTheNewPlaceAndStaysPaused) {
  ScriptedPage page;
  std::optional<ScriptedPage::Shown> at_pause;  // the picture shown and the listener's count
  page.on_wait = [&] {
    if (page.waits() == 300) {
      page.paused = true;
      at_pause = {page.pictures.back().retrace, page.played()};
      page.seek_keys.push_back(host::SeekKey::kOn);
    }
    if (page.waits() == 400) page.paused = false;
  };
  const Browser run = RunInPage(EndingAt(1500), page, host::BrowserHost::Clock::kListener);
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(at_pause);
  // 10 s on is about 700 retraces; shown with the listener where it paused.
  const auto shown_paused = std::find_if(page.pictures.begin(), page.pictures.end(), [&](const auto& p) {
    return p.retrace >= at_pause->retrace + 690 && p.played == at_pause->played;
  });
  EXPECT_NE(shown_paused, page.pictures.end());
}

TEST(BrowserHost, TheFastRunIsTheHeadlessShowAndHandsNoSoundOver) {
  const host::Options options = EndingAt(600);
  const Headless headless = RunHeadless(options);
  ScriptedPage page;
  page.wait_ms = [](int) { return 0.0; };
  TraceText trace;
  // RunInPage does not fit here: it expects the page to have received all the sound, while a fast
  // run only counts it in the host's own checksum.
  auto board = std::make_unique<host::BrowserHost>(options, trace.trace, kWords, page, host::BrowserHost::Clock::kFast);
  EXPECT_EQ(host::Play(*board, trace.trace), 0);
  board->Finish();
  EXPECT_EQ(trace.text(), headless.trace);
  EXPECT_EQ(board->sound_crc(), headless.sound_crc);
  EXPECT_EQ(page.handed(), 0u);
}

TEST(BrowserHost, KeysReachTheKeyReadAndAnEscTapBetweenTwoTicksEndsTheShow) {
  host::Options options;  // no port given: the page's keys answer
  ScriptedPage page;
  // A letter, 7 and Esc are refused; Esc's codes at the prompt are only the
  // port's last state and end nothing. Then 1, and later a tap of Esc whose
  // release comes with its press, between two ticks.
  page.keys_at_wait = {{3, {'x'}}, {5, {'7', 0x1B}}, {8, {'1'}}};
  page.scan_codes_at_wait = {{5, {pc::kEscMake}}, {6, {pc::kEscBreak}}, {400, {pc::kEscMake, pc::kEscBreak}}};
  const Browser run = RunInPage(options, page, host::BrowserHost::Clock::kListener);
  EXPECT_EQ(run.status, 0);
  const std::string prompt = "Please select your GUS port:";
  std::size_t prompts = 0;
  for (std::size_t at = page.console.find(prompt); at != std::string::npos; at = page.console.find(prompt, at + 1)) {
    ++prompts;
  }
  // The first prompt and one more after each refused key: x, 7 and Esc.
  EXPECT_EQ(prompts, 4u);
  EXPECT_NE(page.console.find("[mode 3]        CoRVaXiL\r\n"), std::string::npos) << page.console;
  // One quit, soon after the tap: the show saw it on the tick after it came.
  std::vector<std::uint64_t> quits;
  for (std::size_t at = run.trace.find("\tquit\n"); at != std::string::npos; at = run.trace.find("\tquit\n", at + 1)) {
    // Steps back to the start of the line to read its tick. On the first line rfind gives npos,
    // and adding 1 makes that 0.
    const std::size_t line = run.trace.rfind('\n', at) + 1;
    quits.push_back(std::stoull(run.trace.substr(line, at - line)));
  }
  ASSERT_EQ(quits.size(), 1u) << run.trace;
  // The tap comes at wait 400, about 4.6 seconds in, or some 230 ticks of 20 ms. A quit caused by
  // the Esc codes at the prompt would come far earlier.
  EXPECT_GT(quits[0], 100u);
}

}  // namespace
