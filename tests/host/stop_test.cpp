// A stop request (what SIGINT, SIGTERM and closing the window make) on the
// virtual host, on the tick after each scene or phase starts, at the very
// first wait, and deep inside the long scenes: the show ends at once, at
// that tick, through its own exit path, where an Esc in the credits or a
// title phase would wait for their end: the sound off, text mode, the end
// text, status 0, and no Esc seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assets/texts.h"
#include "host/board/play.h"
#include "host/board/stop.h"
#include "host/headless/virtual_host.h"
#include "music/clock.h"
#include "support/process.h"

namespace {

// The routines in the order the show enters them.
constexpr std::array<const char*, 12> kRoutines = {
    "RunOpeningTunnel", "RunEmbossLight",  "TitlePhase",     "TitlePhase",     "TitlePhase", "RunLightTunnel",
    "RunCreditsMorph",  "RunMorphObject",  "RunLightTunnel", "RunLightTunnel", "GreyPhase",  "RunGreetingsDissolve"};

// When to stop: this many ticks after the routine numbered routine (from 1)
// starts, at the first wait from then on.
struct Moment {
  std::size_t routine;
  std::uint64_t after;
};
void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.routine << " + " << moment.after; }

// The headless host with a stop request at its first wait from the moment
// on; the console's text is kept.
class StoppedHost : public host::VirtualHost {
 public:
  StoppedHost(const host::Options& options, output::Trace& trace, Moment moment)
      : VirtualHost(options, trace, {&music::MusicPosition, &music::QuitFlag}), moment_(moment) {}

  std::string console;
  std::optional<std::uint64_t> stop_tick() const { return stop_tick_; }

  void PrintString(std::string_view text) override { console.append(text); }
  void PrintChar(char c) override { console.push_back(c); }
  void Checkpoint(std::string_view name) override {
    VirtualHost::Checkpoint(name);
    if (++entered_ == moment_.routine) stop_tick_ = machine_.ticks() + moment_.after;
  }

 protected:
  std::uint64_t Pace(std::uint64_t next_event) override {
    if (stop_tick_ && !stopped_ && machine_.ticks() >= *stop_tick_) {
      stopped_ = true;
      host::RequestStop();
    }
    return VirtualHost::Pace(next_event);
  }

 private:
  Moment moment_;
  std::size_t entered_ = 0;
  std::optional<std::uint64_t> stop_tick_;
  bool stopped_ = false;
};

std::vector<Moment> Moments() {
  std::vector<Moment> moments = {{1, 0}, {2, 500}, {7, 200}, {8, 600}, {12, 800}};
  for (std::size_t routine = 1; routine <= kRoutines.size(); ++routine) moments.push_back({routine, 1});
  return moments;
}

class StopRequest : public ::testing::TestWithParam<Moment> {};

TEST_P(StopRequest, EndsTheShowAtOnceThroughItsExitPath) {
  const Moment moment = GetParam();
  host_tests::ScratchFolder folder;
  output::Trace trace;
  ASSERT_TRUE(trace.Open(folder / "trace.txt"));
  host::Options options;
  options.port_digit = '1';
  StoppedHost show(options, trace, moment);
  const int status = host::Play(show, trace);
  ASSERT_TRUE(trace.Commit());

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(show.console.starts_with(assets::kPortPrompt)) << show.console;
  EXPECT_TRUE(show.console.ends_with(assets::kEndText)) << show.console;
  // In the routine that was running, at the tick of the request.
  const std::string written = host_tests::ReadFile(folder / "trace.txt");
  const auto enters = host_tests::TraceLines(written, "enter");
  ASSERT_EQ(enters.size(), moment.routine);
  EXPECT_EQ(enters.back().value, kRoutines[moment.routine - 1]);
  ASSERT_TRUE(show.stop_tick().has_value());
  EXPECT_EQ(show.machine().ticks(), *show.stop_tick());
  const auto ends = host_tests::TraceLines(written, "end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].tick, *show.stop_tick());
  EXPECT_EQ(ends[0].value, "0");
  EXPECT_TRUE(host_tests::TraceLines(written, "quit").empty()) << "a stop is no Esc";

  // Sound off and the screen back in text mode.
  EXPECT_EQ(show.machine().vga.mode(), 3);
  std::array<std::int16_t, 2 * 512> sound{};
  sound.fill(1);
  show.machine().gf1.Render(sound);
  EXPECT_TRUE(std::all_of(sound.begin(), sound.end(), [](std::int16_t s) { return s == 0; }));
}

INSTANTIATE_TEST_SUITE_P(EachRoutine, StopRequest, ::testing::ValuesIn(Moments()),
                         [](const ::testing::TestParamInfo<Moment>& moment) {
                           return std::to_string(moment.param.routine) + "_" + kRoutines[moment.param.routine - 1] +
                                  "_plus" + std::to_string(moment.param.after);
                         });

}  // namespace
