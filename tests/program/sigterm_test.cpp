// SIGTERM to the window host, in a private X server, at moments inside the
// opening tunnel, the emboss light and the credits morph: each show ends at
// once through the show's exit path, with status 0 and the end text, inside
// the scene that was running, where an Esc during the credits would have
// waited for their end.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>

#include "assets/texts.h"
#include "support/process.h"
#include "show_runs.h"

namespace {

using namespace std::chrono_literals;

struct Moment {
  std::chrono::milliseconds after;
  const char* routine;  // running at that moment
};
constexpr Moment kMoments[] = {{1500ms, "RunOpeningTunnel"}, {15s, "RunEmbossLight"}, {51s, "RunCreditsMorph"}};

TEST(WindowHostSigterm, EndsAtOnceInTheSceneThatIsRunning) {
  host_tests::VirtualDisplay display(640, 480);
  if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed";
  host_tests::ScratchFolder folder;
  const quality::ShowRun plain = quality::RunHeadless(quality::kProgram, {}, folder.path());
  ASSERT_EQ(plain.status, 0);
  std::vector<quality::TraceEvent> enters;
  for (const auto& e : quality::ParseTrace(plain.trace)) {
    if (e.kind == "enter") enters.push_back(e);
  }

  // All at once, each stopped at its moment; the output is read once all have been signalled.
  std::vector<std::unique_ptr<host_tests::Child>> shows;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < std::size(kMoments); ++i) {
    const std::string name = std::to_string(i);
    shows.push_back(std::make_unique<host_tests::Child>(
        quality::kProgram, std::vector<std::string>{"--port", "1", "--scale", "1", "--trace", folder / (name + ".trace")},
        host_tests::Child::Setup{.env = {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                                         "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_AUDIODRIVER=disk",
                                         "SDL_DISKAUDIOFILE=" + (folder / (name + ".raw"))},
                                 .terminal = false,
                                 .folder = ""}));
  }
  for (std::size_t i = 0; i < std::size(kMoments); ++i) {
    std::this_thread::sleep_until(start + kMoments[i].after);
    shows[i]->Signal(SIGTERM);
  }
  for (std::size_t i = 0; i < std::size(kMoments); ++i) {
    const Moment& moment = kMoments[i];
    SCOPED_TRACE(moment.routine);
    const host_tests::Finished run = shows[i]->Wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(run.out.ends_with(assets::kEndText));
    const auto events = quality::ParseTrace(host_tests::ReadFile(folder / (std::to_string(i) + ".trace")));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, "end");
    EXPECT_EQ(events.back().value, "0");
    std::string last_enter;
    for (const auto& e : events) {
      EXPECT_NE(e.kind, "quit") << "a signal is no Esc";
      if (e.kind == "enter") last_enter = e.value;
    }
    EXPECT_EQ(last_enter, moment.routine);
    // Before the next scene of the plain run starts.
    for (std::size_t k = 0; k + 1 < enters.size(); ++k) {
      if (enters[k].value == moment.routine) {
        EXPECT_LT(events.back().tick, enters[k + 1].tick);
      }
    }
  }
}

}  // namespace
