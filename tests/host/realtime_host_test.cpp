// The real-time host on a scripted platform, in lock step with the show:
// its sound is the headless show's sample for sample (a pause's fades and
// silence aside), seek keys land where they count from where the show
// stands, Esc is never lost to a pause or a seek, keys reach the port in
// order one a tick, a stall does not freeze what follows, and the trace is
// in tick order and ends with its end line.
#include "host/realtime/realtime_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/board/play.h"
#include "host/headless/virtual_host.h"
#include "music/clock.h"
#include "pc/timing.h"
#include "scripted_platform.h"
#include "support/scratch.h"
#include "support/trace_text.h"

namespace {

using host::InputEvent;
using Key = InputEvent::Key;
using host_tests::ScriptedPlatform;
using host_tests::QuietStandardOutput;
using host_tests::TraceText;

const host::ShowWords kWords{&music::MusicPosition, &music::QuitFlag};

host::Options ShowOptions() {
  host::Options options;
  options.port_digit = '1';
  return options;
}

struct TraceLine {
  std::uint64_t tick;
  std::string kind;
  std::string value;
};

std::vector<TraceLine> Lines(const std::string& trace) {
  std::vector<TraceLine> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TraceLine l;
    fields >> l.tick >> l.kind;
    std::getline(fields >> std::ws, l.value);
    lines.push_back(l);
  }
  return lines;
}

// Every trace ends with its end line; it is in tick order unless a seek
// took the show back.
void ExpectWhole(const std::string& trace, int status, bool seeks_back = false) {
  const auto lines = Lines(trace);
  ASSERT_FALSE(lines.empty());
  for (std::size_t i = 1; i < lines.size() && !seeks_back; ++i) {
    ASSERT_LE(lines[i - 1].tick, lines[i].tick) << "line " << i << " of\n" << trace.substr(0, 2000);
  }
  EXPECT_EQ(lines.back().kind, "end");
  EXPECT_EQ(lines.back().value, std::to_string(status));
}

std::optional<std::uint64_t> QuitTick(const std::string& trace) {
  for (const auto& line : Lines(trace)) {
    if (line.kind == "quit") return line.tick;
  }
  return std::nullopt;
}

// The headless show: its sound and the ticks of its scene starts.
struct Headless {
  std::vector<std::int16_t> sound;
  std::vector<std::uint64_t> entries;
};

const Headless& HeadlessShow() {
  static const Headless show = [] {
    Headless run;
    TraceText trace;
    QuietStandardOutput quiet;
    host::VirtualHost board(ShowOptions(), trace.trace, kWords);
    board.set_audio_sink([&](std::span<const std::int16_t> s) { run.sound.insert(run.sound.end(), s.begin(), s.end()); });
    host::Play(board, trace.trace);
    for (const auto& line : Lines(trace.text())) {
      if (line.kind == "enter") run.entries.push_back(line.tick);
    }
    return run;
  }();
  return show;
}

struct Ran {
  int status = -1;
  std::string trace;
};

// Runs the show on the platform; script(board, step) plays the user.
Ran RunRealtime(ScriptedPlatform& platform, const host::Options& options,
                const std::function<void(host::RealtimeHost&, int)>& script) {
  TraceText trace;
  QuietStandardOutput quiet;
  Ran ran;
  {
    host::RealtimeHost board(options, trace.trace, kWords, platform);
    platform.script = [&](int step) { script(board, step); };
    platform.PlayBuffers(platform.prompt_buffers);
    host::Ending ending;
    ran.status = board.Run(
        [&] {
          ending = host::PlayShow(board);
          platform.ShowEnded();
          return ending.status;
        },
        [](int status) { return status; });
    trace.trace.End(ending.tick, ran.status);
    platform.scripted_clock().Finish();
  }
  ran.trace = trace.text();
  return ran;
}

std::uint64_t Ticks(host::RealtimeHost& board) { return board.machine().ticks(); }

TEST(RealtimeHost, SoundIsTheHeadlessShowsSampleForSampleAPauseAside) {
  const Headless& headless = HeadlessShow();
  constexpr int kPromptBuffers = 7;  // played before the show: the user at the prompt
  constexpr int kPausedSteps = 40;
  ScriptedPlatform platform;
  platform.prompt_buffers = kPromptBuffers;
  int pause_step = 0;
  std::string paused_title;
  const Ran ran = RunRealtime(platform, ShowOptions(), [&](host::RealtimeHost& board, int step) {
    if (pause_step == 0 && Ticks(board) >= 1000) {
      pause_step = step;
      platform.Press(Key::kSpace);
    } else if (pause_step != 0 && step == pause_step + 2) {
      paused_title = "RunEmbossLight " + host::ShowTime(board.ShowMilliseconds(Ticks(board))) + ", paused";
    } else if (pause_step != 0 && step == pause_step + kPausedSteps) {
      platform.Press(Key::kSpace);
    }
  });
  EXPECT_EQ(ran.status, 0);
  ExpectWhole(ran.trace, 0);

  // What the device must have played: the show, faded out over 5 ms at the
  // pause, silence, and the show again from where it stopped, faded in.
  constexpr std::size_t kFade = 220;
  const std::size_t pause_frame = static_cast<std::size_t>(pause_step) * ScriptedPlatform::kBufferFrames;
  const std::size_t silent_frames = kPausedSteps * ScriptedPlatform::kBufferFrames - kFade;
  std::vector<std::int16_t> expected(2 * (kPromptBuffers * ScriptedPlatform::kBufferFrames), 0);
  const auto show = [&](std::size_t frame, std::size_t c) { return headless.sound[2 * frame + c]; };
  for (std::size_t f = 0; 2 * f < headless.sound.size(); ++f) {
    if (f == pause_frame + kFade) expected.insert(expected.end(), 2 * silent_frames, 0);
    for (std::size_t c = 0; c < 2; ++c) {
      std::int64_t s = show(f, c);
      if (f >= pause_frame && f < pause_frame + kFade) s = s * static_cast<std::int64_t>(kFade - 1 - (f - pause_frame)) / 220;
      if (f >= pause_frame + kFade && f < pause_frame + 2 * kFade) s = s * static_cast<std::int64_t>(f - pause_frame - kFade) / 220;
      expected.push_back(static_cast<std::int16_t>(s));
    }
  }
  EXPECT_GE(platform.sound.size(), expected.size()) << ran.trace.substr(ran.trace.size() - 200);
  expected.resize(std::min(expected.size(), platform.sound.size()));
  const auto differ = std::mismatch(expected.begin(), expected.end(), platform.sound.begin());
  EXPECT_EQ(differ.first, expected.end()) << "first difference at frame " << (differ.first - expected.begin()) / 2
                                          << " of " << expected.size() / 2;

  // The title says where the show stands while it is paused, and nothing after.
  const auto& titles = platform.titles;
  ASSERT_GE(titles.size(), 3u);
  EXPECT_EQ(titles.front().text, "");
  EXPECT_EQ(titles.back().text, "");
  EXPECT_EQ(titles[titles.size() - 2].text, paused_title);
  for (std::size_t i = 1; i + 1 < titles.size(); ++i) EXPECT_TRUE(titles[i].text.ends_with(", paused")) << titles[i].text;
}

// Seek keys from where the show stands; the show lands on the first tick at
// or after the point, or on the scene start the key means.
TEST(RealtimeHost, SeekKeysLandWhereTheyCountFromWhereTheShowStands) {
  const auto& entries = HeadlessShow().entries;
  const std::uint64_t emboss = entries[1];
  struct Case {
    const char* what;
    std::uint64_t at_tick;
    std::vector<Key> keys;  // in one burst
    std::function<std::uint64_t(std::uint64_t from)> lands_at;
  };
  const auto at = [](std::uint64_t tick) { return [tick](std::uint64_t) { return tick; }; };
  const auto by = [](std::int64_t ticks) {
    return [ticks](std::uint64_t from) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(from) + ticks); };
  };
  const std::vector<Case> cases = {
      {"Left in the first 10 s goes to the start", 250, {Key::kLeft}, at(0)},
      {"Left goes 10 s back", 1000, {Key::kLeft}, by(-500)},
      {"Right goes 10 s on", 250, {Key::kRight}, by(500)},
      {"Rights in a row count from the last one", 250, {Key::kRight, Key::kRight}, by(1000)},
      {"twelve Rights in a burst", 50, std::vector<Key>(12, Key::kRight), by(6000)},
      {"Left after Right counts from the Right", 1000, {Key::kRight, Key::kLeft}, by(0)},
      {"Page Down goes to the next scene", 250, {Key::kNextScene}, at(emboss)},
      {"eleven Page Downs reach the greetings", 50, std::vector<Key>(11, Key::kNextScene), at(entries[11])},
      {"Page Up more than 2 s into a scene goes to its start", emboss + 110, {Key::kPreviousScene}, at(emboss)},
      {"Page Up within 2 s of a start goes to the one before", emboss + 90, {Key::kPreviousScene}, at(0)},
      {"two Page Ups go back two starts", emboss + 110, {Key::kPreviousScene, Key::kPreviousScene}, at(0)},
      {"Home goes to the start", 1000, {Key::kHome}, at(0)},
  };
  for (const Case& c : cases) {
    ScriptedPlatform platform;
    int asked_at = 0;
    std::uint64_t from = 0;  // the tick when the keys were handed over
    std::optional<std::uint64_t> landed;
    bool seeking_shown = false;
    const Ran ran = RunRealtime(platform, ShowOptions(), [&](host::RealtimeHost& board, int step) {
      if (asked_at == 0 && Ticks(board) >= c.at_tick) {
        asked_at = step;
        for (const Key key : c.keys) platform.Press(key);
        return;
      }
      if (asked_at != 0 && step == asked_at + 1) from = Ticks(board);
      if (asked_at != 0 && !landed && !board.before_start() && !board.seek_pending()) {
        landed = Ticks(board);
        platform.Press(Key::kEscape);  // the rest of the show is not this test's
      }
      seeking_shown = seeking_shown || (!platform.titles.empty() && platform.titles.back().text.ends_with(", seeking"));
    });
    EXPECT_EQ(landed, c.lands_at(from)) << c.what << " from tick " << from;
    EXPECT_TRUE(seeking_shown) << c.what;
    EXPECT_EQ(ran.status, 0) << c.what;
    ExpectWhole(ran.trace, 0, true);
  }
}

TEST(RealtimeHost, ASeekPastTheEndPlaysTheRestSilentlyAndEndsWithTheEndLine) {
  ScriptedPlatform platform;
  host::Options options = ShowOptions();
  options.start_at = host::StartAt{138'000, {}};
  bool asked = false;
  const Ran ran = RunRealtime(platform, options, [&](host::RealtimeHost& board, int) {
    if (!asked && !board.before_start() && Ticks(board) > 6950) {
      asked = true;
      platform.Press(Key::kRight);
    }
  });
  EXPECT_TRUE(asked);
  EXPECT_EQ(ran.status, 0);
  EXPECT_TRUE(ran.trace.ends_with("7129\tend\t0\n")) << ran.trace.substr(ran.trace.size() - std::min<std::size_t>(ran.trace.size(), 300));
  ExpectWhole(ran.trace, 0);
}

// Whether a tick falls in the fade of the buffer after this step's: the
// timer side runs it after keys handed over at this step, before the show
// has taken a seek they ask for.
bool TickAsTheSoundFades(host::RealtimeHost& board) {
  constexpr std::uint64_t kFade = 220;
  const std::uint64_t fade = board.timeline().audio_frames() + ScriptedPlatform::kBufferFrames;
  const std::uint64_t divisor = board.machine().pit.divisor(0);
  for (std::uint64_t t = board.machine().pit.next_irq0();; t += divisor) {
    const std::uint64_t frame = pc::AudioFramesBefore(t);
    if (frame >= fade + kFade) return false;
    if (frame >= fade) return true;
  }
}

// A stop while the show runs on to its start point, silently: the end line
// still closes the trace.
TEST(RealtimeHost, AStopBeforeTheStartPointEndsTheTraceWithItsEndLine) {
  ScriptedPlatform platform;
  host::Options options = ShowOptions();
  options.start_at = host::StartAt{140'000, {}};
  host::RequestStop();  // taken at the show's first wait, on its way to 2:20
  const Ran ran = RunRealtime(platform, options, [](host::RealtimeHost&, int) {});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(Lines(ran.trace).size(), 1u) << ran.trace;
  ExpectWhole(ran.trace, 0);
}

// Esc ends the show wherever it is pressed: paused, next to a seek key in
// either order, while a seek is on its way (at the new place, then), or
// before a seek once the show has seen it.
TEST(RealtimeHost, EscIsNeverLostToAPauseOrASeek) {
  struct Case {
    const char* what;
    std::uint64_t at_tick;
    std::vector<std::vector<Key>> bursts;  // one a step
    std::uint64_t quit_from;               // the quit comes at this tick or later
    bool tick_as_the_sound_fades = false;  // a tick falls between the keys and the seek
  };
  const std::vector<Case> cases = {
      {"Esc while paused", 1200, {{Key::kSpace}, {}, {}, {Key::kEscape}}, 1200},
      {"Left then Esc", 1200, {{Key::kLeft, Key::kEscape}}, 700},
      {"Right then Esc", 1200, {{Key::kRight, Key::kEscape}}, 1700},
      {"Right then Esc, a tick before the seek", 1200, {{Key::kRight, Key::kEscape}}, 1700, true},
      {"Home then Esc", 1200, {{Key::kHome, Key::kEscape}}, 0},
      {"Esc then Home", 1200, {{Key::kEscape, Key::kHome}}, 0},
      {"Esc while a seek is on its way", 1200, {{Key::kRight}, {Key::kEscape}}, 1700},
      // The credits see Esc only at their end, 300 ticks later.
      {"Home after the credits saw Esc", 2500, {{Key::kEscape}, {}, {}, {Key::kHome}}, 2500},
  };
  for (const Case& c : cases) {
    ScriptedPlatform platform;
    std::size_t next = 0;
    int first_step = 0;
    const Ran ran = RunRealtime(platform, ShowOptions(), [&](host::RealtimeHost& board, int step) {
      if (first_step == 0 && Ticks(board) >= c.at_tick && (!c.tick_as_the_sound_fades || TickAsTheSoundFades(board))) {
        first_step = step;
        platform.step_limit = step + 1000;  // a lost Esc ends in a stop request, with no quit line
      }
      if (first_step == 0 || next == c.bursts.size() || step != first_step + static_cast<int>(next)) return;
      for (const Key key : c.bursts[next]) platform.Press(key);
      ++next;
    });
    EXPECT_EQ(ran.status, 0) << c.what;
    const auto quit = QuitTick(ran.trace);
    ASSERT_TRUE(quit.has_value()) << c.what;
    EXPECT_GE(*quit, c.quit_from) << c.what;
    EXPECT_LT(platform.step(), platform.step_limit) << c.what;
    ExpectWhole(ran.trace, 0, true);
  }
}

// A tap, press and release between two ticks, reaches the port as both,
// in order: the press on the next tick, the release on the one after.
TEST(RealtimeHost, KeysReachThePortInOrderOneATick) {
  ScriptedPlatform platform;
  int tapped_at = 0;
  std::uint64_t handed_at_tick = 0;
  const Ran ran = RunRealtime(platform, ShowOptions(), [&](host::RealtimeHost& board, int step) {
    if (tapped_at == 0 && Ticks(board) >= 300) {
      tapped_at = step;
      platform.Send({InputEvent::Kind::kKeyDown, Key::kEscape});
      platform.Send({InputEvent::Kind::kKeyUp, Key::kEscape});
    } else if (tapped_at != 0 && step == tapped_at + 1) {
      handed_at_tick = Ticks(board);  // the tick when the keys were handed over
    }
  });
  EXPECT_EQ(QuitTick(ran.trace), handed_at_tick + 1);
  ExpectWhole(ran.trace, 0);
}

// The window's other keys: full screen goes to the platform, a closed
// window ends the show through its exit path (no Esc seen).
TEST(RealtimeHost, FullScreenGoesToThePlatformAndAClosedWindowEndsTheShow) {
  ScriptedPlatform platform;
  const Ran ran = RunRealtime(platform, ShowOptions(), [&](host::RealtimeHost& board, int) {
    if (Ticks(board) == 0) return;
    if (platform.fullscreen_toggles == 0) {
      platform.Press(Key::kFullScreen);
    } else if (Ticks(board) > 100) {
      platform.Send({InputEvent::Kind::kClose, Key::kOther});
    }
  });
  EXPECT_EQ(platform.fullscreen_toggles, 1);
  EXPECT_EQ(ran.status, 0);
  EXPECT_FALSE(QuitTick(ran.trace).has_value());
  ExpectWhole(ran.trace, 0);
}

// Paused, a seek moves the picture to the new place at once, and the title with it.
TEST(RealtimeHost, ASeekWhilePausedShowsItsNewPlace) {
  ScriptedPlatform platform;
  int paused_at = 0;
  int landed_at = 0;
  std::size_t pictures_before_seek = 0;
  const Ran ran = RunRealtime(platform, ShowOptions(), [&](host::RealtimeHost& board, int step) {
    if (paused_at == 0 && Ticks(board) >= 1000) {
      paused_at = step;
      platform.Press(Key::kSpace);
    } else if (paused_at != 0 && step == paused_at + 5) {
      pictures_before_seek = platform.pictures.size();
      platform.Press(Key::kNextScene);
    } else if (paused_at != 0 && step > paused_at + 5 && landed_at == 0 && !board.seek_pending() &&
               !board.before_start()) {
      landed_at = step;
    } else if (landed_at != 0 && step == landed_at + 3) {
      platform.Press(Key::kEscape);
    }
  });
  ASSERT_NE(landed_at, 0);
  ASSERT_GT(platform.pictures.size(), pictures_before_seek);
  const auto& shown = platform.pictures[pictures_before_seek];
  EXPECT_LE(shown.step, landed_at + 1);  // still paused
  EXPECT_NE(shown.crc, platform.pictures[pictures_before_seek - 1].crc);
  bool title_moved = false;
  for (const auto& t : platform.titles) title_moved = title_moved || t.text.starts_with("TitlePhase 0:31.");
  EXPECT_TRUE(title_moved);
  EXPECT_EQ(ran.status, 0);
}

// Without a sound device a timer ticks; a stall of the whole process (the
// clock jumps 5 s) is skipped, and a pause and resume after it go on at
// once, Esc heard meanwhile.
TEST(RealtimeHost, AStallWithoutSoundDoesNotFreezeALaterPause) {
  ScriptedPlatform platform;
  platform.has_sound = false;
  platform.step_limit = 4000;
  int stalled_at = 0;
  std::uint64_t resumed_ticks = 0;
  int resumed_at = 0;
  const Ran ran = RunRealtime(platform, ShowOptions(), [&](host::RealtimeHost& board, int step) {
    if (stalled_at == 0 && Ticks(board) >= 600) {
      stalled_at = step;
      platform.scripted_clock().Advance(std::chrono::seconds(5));
    } else if (stalled_at != 0 && (step == stalled_at + 20 || step == stalled_at + 30)) {
      platform.Press(Key::kSpace);
      resumed_at = step;
    } else if (resumed_at != 0 && step == resumed_at + 2) {
      resumed_ticks = Ticks(board);
    } else if (resumed_at != 0 && step == resumed_at + 100) {
      // 100 buffers are 1.16 s: about 58 ticks.
      EXPECT_GT(Ticks(board), resumed_ticks + 40);
      platform.Press(Key::kEscape);
    }
  });
  EXPECT_EQ(ran.status, 0);
  EXPECT_TRUE(QuitTick(ran.trace).has_value());
  EXPECT_LT(platform.step(), platform.step_limit);
  ExpectWhole(ran.trace, 0);
}

}  // namespace
