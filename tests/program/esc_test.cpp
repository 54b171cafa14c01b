// Esc at every moment of the show: at the first and the last tick of every
// scene and phase, and at 40 ticks spread over the show, each a headless run
// of the program. Every run ends with status 0 and the end text, agrees with
// the run without Esc up to the tick at which Esc goes down, and ends where
// an Esc at that moment is acted on:
//   - a scene that looks at QuitFlag every frame returns after that frame,
//     and the quit test after it ends the show;
//   - the title phases run to the end of the third, and the first light
//     tunnel run then returns after its first frame;
//   - the credits morph and the grey phase run to their ends, where the
//     quit test after them ends the show;
//   - the greetings end after the pass that sees QuitFlag.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "assets/texts.h"
#include "show_runs.h"
#include "support/process.h"

namespace {

using host_tests::TraceLine;
using quality::ShowRun;

// A scene frame waits for one frame period (two ticks) and at most two
// retraces, under three and a half ticks; a dissolve pass waits for one
// retrace, under one tick.
constexpr std::uint64_t kFrameTicks = 3;
constexpr std::uint64_t kPassTicks = 1;
constexpr int kSpreadTicks = 40;

struct Enter {
  std::uint64_t tick;
  std::string routine;
};

std::vector<Enter> Enters(const std::vector<TraceLine>& events) {
  std::vector<Enter> enters;
  for (const TraceLine& e : events) {
    if (e.kind == "enter") enters.push_back({e.tick, e.value});
  }
  return enters;
}

std::optional<std::uint64_t> EndTick(const std::vector<TraceLine>& events) {
  if (events.empty() || events.back().kind != "end") return std::nullopt;
  return events.back().tick;
}

// How the show ends after an Esc at tick esc, read off the run without Esc:
// the routines it enters, and the range its end falls in.
struct Expected {
  std::size_t enters;  // the first this many of the plain run's enters
  std::uint64_t end_from, end_to;
};

Expected ExpectedEnd(const std::vector<Enter>& plain, std::uint64_t plain_end, std::uint64_t esc) {
  // The routine running at tick esc: one entered at that very tick starts
  // after the tick, so the routine before it is the one that sees the Esc.
  std::size_t running = 0;
  while (running + 1 < plain.size() && plain[running + 1].tick < esc) ++running;
  const std::string& routine = plain[running].routine;
  const auto next_start = [&](std::size_t i) { return i + 1 < plain.size() ? plain[i + 1].tick : plain_end; };
  if (routine == "TitlePhase") {
    std::size_t tunnel = running;
    while (plain[tunnel].routine != "RunLightTunnel") ++tunnel;
    return {tunnel + 1, plain[tunnel].tick, plain[tunnel].tick + kFrameTicks};
  }
  if (routine == "RunCreditsMorph" || routine == "GreyPhase") {
    return {running + 1, next_start(running), next_start(running)};
  }
  if (routine == "RunGreetingsDissolve") return {running + 1, esc, esc + kPassTicks};
  return {running + 1, esc, esc + kFrameTicks};
}

TEST(EscAtEveryMoment, EveryRunEndsWhereItsMomentSays) {
  const host_tests::ScratchFolder scratch;
  std::filesystem::create_directories(scratch / "plain");
  const ShowRun plain = quality::RunHeadless(host_tests::kProgram, {}, scratch / "plain");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_TRUE(plain.out.ends_with(assets::kEndText));
  const auto plain_events = host_tests::TraceLines(plain.trace);
  const auto plain_enters = Enters(plain_events);
  const auto plain_end = EndTick(plain_events);
  ASSERT_TRUE(plain_end.has_value());
  ASSERT_EQ(plain_enters.size(), 12u);

  std::set<std::uint64_t> moments;
  for (std::size_t i = 0; i < plain_enters.size(); ++i) {
    moments.insert(plain_enters[i].tick + 1);
    moments.insert(i + 1 < plain_enters.size() ? plain_enters[i + 1].tick : *plain_end);
  }
  for (int k = 0; k < kSpreadTicks; ++k) moments.insert(1 + k * (*plain_end - 1) / (kSpreadTicks - 1));
  const std::vector<std::uint64_t> ticks(moments.begin(), moments.end());

  std::vector<ShowRun> runs(ticks.size());
  quality::ForEachInParallel(ticks.size(), [&](std::size_t i) {
    const auto folder = scratch / std::to_string(ticks[i]);
    std::filesystem::create_directories(folder);
    runs[i] = quality::RunHeadless(host_tests::kProgram, {"--esc-at-tick", std::to_string(ticks[i])}, folder);
  });

  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const std::uint64_t esc = ticks[i];
    const ShowRun& run = runs[i];
    SCOPED_TRACE("Esc at tick " + std::to_string(esc));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
    const auto events = host_tests::TraceLines(run.trace);
    const auto end = EndTick(events);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(events.back().value, "0");

    // Up to the Esc the two runs agree line for line; the Esc is seen at once.
    std::vector<std::string> before, plain_before;
    for (const TraceLine& e : events) {
      if (e.tick < esc) before.push_back(e.line);
    }
    for (const TraceLine& e : plain_events) {
      if (e.tick < esc) plain_before.push_back(e.line);
    }
    EXPECT_EQ(before, plain_before);
    const auto quit = std::find_if(events.begin(), events.end(), [](const TraceLine& e) { return e.kind == "quit"; });
    ASSERT_NE(quit, events.end());
    EXPECT_EQ(quit->tick, esc);

    const Expected expected = ExpectedEnd(plain_enters, *plain_end, esc);
    const auto enters = Enters(events);
    ASSERT_EQ(enters.size(), expected.enters) << "ended in " << (enters.empty() ? "" : enters.back().routine);
    for (std::size_t k = 0; k < enters.size(); ++k) {
      EXPECT_EQ(enters[k].routine, plain_enters[k].routine);
      EXPECT_EQ(enters[k].tick, plain_enters[k].tick);
    }
    EXPECT_GE(*end, expected.end_from) << "in " << enters.back().routine;
    EXPECT_LE(*end, expected.end_to) << "in " << enters.back().routine;
  }
}

}  // namespace
