// The sequencer's own phases, the port prompt and the exit path.
#include <gtest/gtest.h>

#include "assets/texts.h"
#include "gfx/planes.h"
#include "music/startup.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

int PromptCount(const std::string& console) {
  int count = 0;
  for (std::size_t at = console.find(assets::kPortPrompt); at != std::string::npos;
       at = console.find(assets::kPortPrompt, at + 1)) {
    ++count;
  }
  return count;
}

TEST(PortPrompt, RepeatsUntilADigitFromZeroToSix) {
  struct Case {
    std::string keys;
    int prompts;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"a74", 3, 0x240},
      {"0", 1, 0x200},
      {"\x1b" "6", 2, 0x260},
      {"1", 1, 0x210},
  };
  for (const Case& c : cases) {
    ShowHarness show;
    show.board().keys.assign(c.keys.begin(), c.keys.end());
    music::AskGusPort();
    EXPECT_EQ(music::GusPort, c.port) << c.keys;
    EXPECT_EQ(PromptCount(show.board().console), c.prompts) << c.keys;
    EXPECT_EQ(show.board().console.size(), c.prompts * assets::kPortPrompt.size()) << "nothing echoed";
  }
}

TEST(ShutDown, PrintsTheEndTextInTextModeAndEndsWithStatusZero) {
  ShowHarness show;
  gfx::SetVideoMode(0x13);
  const int status = ShowHarness::ExitStatusOf([] { app::ShutDown(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(show.machine().vga.mode(), 3);
  EXPECT_EQ(show.board().console, std::string(assets::kEndText));
  EXPECT_EQ(show.board().console.substr(0, 18), "        CoRVaXiL\r\n");
  EXPECT_NE(show.board().console.back(), '\n');
}

TEST(CheckQuit, ReturnsUnlessQuitFlagIsSet) {
  ShowHarness show;
  EXPECT_EQ(ShowHarness::ExitStatusOf([] { app::CheckQuit(); }), -1);
  music::QuitFlag = music::kQuitValue;
  EXPECT_EQ(ShowHarness::ExitStatusOf([] { app::CheckQuit(); }), 0);
  EXPECT_EQ(show.board().console, std::string(assets::kEndText));
}

// Publishes the position p(tick) and a frame period every second tick.
void RunPositions(ShowHarness& show, std::function<std::uint16_t(std::uint64_t)> position) {
  show.InstallTick([position](std::uint64_t tick) {
    ShowHarness::CountFramePeriod(tick);
    music::MusicPosition = position(tick);
  });
}

TEST(TitlePhase, FadesFromTheStartGreyAndEndsAtItsPosition) {
  ShowHarness show;
  gfx::SetVideoMode(0x13);
  app::BuildGreyRamp();
  RunPositions(show, [](std::uint64_t tick) { return static_cast<std::uint16_t>(tick < 100 ? 0x0630 : 0x0634); });
  gfx::PlaneA.fill(255);
  app::TitlePhase(assets::kTitleFirst, 130, 80, 0x0634, false);
  EXPECT_GE(music::MusicPosition.load(), 0x0634);
  // 35 everywhere, one step, then two per retrace for two seconds: all at the ramp.
  EXPECT_EQ(gfx::WorkPalette, gfx::GreyRampPalette);
  const auto& dac = show.machine().vga.dac();
  EXPECT_TRUE(std::equal(dac.begin(), dac.end(), gfx::GreyRampPalette.begin()));
  EXPECT_EQ(gfx::VideoMemory()[80 * 320 + 130], 255);  // "F" drawn straight to the screen
  EXPECT_EQ(gfx::VideoMemory()[0], 0);
}

TEST(TitlePhase, ShowsAtLeastOneFrameWhenTheEndIsAlreadyReached) {
  ShowHarness show;
  gfx::SetVideoMode(0x13);
  app::BuildGreyRamp();
  music::MusicPosition = 0x1EFF;  // already past
  app::TitlePhase(assets::kTitlePresentedAt, 34, 80, 0x0638, true);
  // Flash to 40, two steps, one upload.
  EXPECT_EQ(gfx::WorkPalette[0], 38);
  EXPECT_EQ(show.machine().vga.dac()[0], 38);
}

TEST(GreyPhase, FlashesAndFadesOneStepPerRetraceUntilThePositionPasses) {
  ShowHarness show;
  gfx::SetVideoMode(0x13);
  app::BuildGreyRamp();
  // The break jumps from 0x1C10 straight past the end position.
  RunPositions(show, [](std::uint64_t tick) { return static_cast<std::uint16_t>(tick < 20 ? 0x1C10 : 0x1EFF); });
  gfx::VideoMemory().fill(77);
  app::GreyPhase();
  EXPECT_EQ(music::MusicPosition.load(), 0x1EFF);
  // About 0.4 s of retraces at one step each after the first: entry 0 is on its way down from 40.
  const int steps = 40 - gfx::WorkPalette[0];
  EXPECT_GE(steps, 20);
  EXPECT_LE(steps, 32);
  EXPECT_EQ(gfx::VideoMemory()[0], 77);  // the frozen frame is left alone
}

}  // namespace
