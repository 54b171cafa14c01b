// The whole sequence on a scripted music position: the order of scenes and
// phases, the thresholds that end them and the light tunnel's three runs.
#include <gtest/gtest.h>

#include <tuple>

#include "assets/texts.h"
#include "scenes/light_tunnel.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

constexpr std::uint64_t kTicksPerRow = 6;

// One row every six ticks from the first row on, entry after entry, as the
// song's position reads (0xFE3F before the first row).
std::uint16_t ScriptedPosition(std::uint64_t tick) {
  if (tick <= kTicksPerRow) return 0xFE3F;
  const std::uint64_t rows = (tick - kTicksPerRow - 1) / kTicksPerRow;
  return static_cast<std::uint16_t>(((rows / 64) * 2) << 8 | (rows % 64));
}

struct ShowRun {
  std::vector<testing_support::ScriptedBoard::Mark> marks;
  std::vector<std::tuple<int, int>> tunnel_settings;  // variant, keep at each light tunnel run
  int status = -1;
  std::string console;
};

ShowRun PlayScripted(std::uint64_t esc_tick = 0) {
  ShowHarness show;
  ShowRun run;
  show.board().keys = {'1'};
  show.board().on_checkpoint = [&](std::string_view name) {
    if (name == "RunLightTunnel") run.tunnel_settings.emplace_back(scenes::TunnelVariant, scenes::KeepLastFrame);
  };
  show.InstallTick([esc_tick](std::uint64_t tick) {
    ShowHarness::CountFramePeriod(tick);
    music::MusicPosition = ScriptedPosition(tick);
    if (esc_tick != 0 && tick >= esc_tick) music::QuitFlag = music::kQuitValue;
  });
  run.status = ShowHarness::ExitStatusOf([] { app::RunShow(); });
  run.marks = show.board().marks;
  run.console = show.board().console;
  return run;
}

TEST(RunShow, ScenesAndPhasesInOrderEachEndingAtItsPosition) {
  const ShowRun run = PlayScripted();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console.substr(run.console.size() - assets::kEndText.size()), assets::kEndText);

  // Each routine, and the position that ends the one before it.
  const std::pair<const char*, std::uint16_t> expected[] = {
      {"RunOpeningTunnel", 0},   {"RunEmbossLight", 0x003F}, {"TitlePhase", 0x0630},
      {"TitlePhase", 0x0634},    {"TitlePhase", 0x0638},     {"RunLightTunnel", 0x063C},
      {"RunCreditsMorph", 0x0A3F}, {"RunMorphObject", 0x0E00}, {"RunLightTunnel", 0x123F},
      {"RunLightTunnel", 0x163F}, {"GreyPhase", 0x1A3F},      {"RunGreetingsDissolve", 0x1C3F},
  };
  ASSERT_EQ(run.marks.size(), std::size(expected));
  for (std::size_t i = 0; i < run.marks.size(); ++i) {
    EXPECT_EQ(run.marks[i].name, expected[i].first) << i;
    if (i == 0) continue;
    // Reached, and not more than a row or so later (the frame that sees it).
    EXPECT_GE(run.marks[i].position, expected[i].second) << i;
    EXPECT_LE(run.marks[i].position, expected[i].second + 2) << i;
  }
  const std::vector<std::tuple<int, int>> settings = {{0, 0}, {255, 0}, {1, 1}};
  EXPECT_EQ(run.tunnel_settings, settings);
}

TEST(RunShow, EscDuringATitlePhaseEndsAfterTheFirstTunnelFrame) {
  // Title phase 2 runs from 0x0634 (tick 6 * (3 * 64 + 52) + 7).
  const std::uint64_t esc = 6 * (3 * 64 + 53) + 7;
  const ShowRun run = PlayScripted(esc);
  EXPECT_EQ(run.status, 0);
  ASSERT_GE(run.marks.size(), 6u);
  EXPECT_EQ(run.marks.back().name, "RunLightTunnel");
  EXPECT_EQ(run.marks[4].name, "TitlePhase");
  EXPECT_GE(run.marks[5].position, 0x063C);  // phase 3 still ran to its end
  EXPECT_EQ(run.console.substr(run.console.size() - assets::kEndText.size()), assets::kEndText);
}

}  // namespace
