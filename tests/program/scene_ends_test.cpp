// A whole headless show: every scene and phase gives way to the next on the
// tick its music position gives, read from the program's own trace.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "show_runs.h"
#include "support/process.h"

namespace {

using host_tests::TraceLine;

constexpr std::uint16_t kBeforeFirstRow = 0xFE3F;

struct SceneEnd {
  const char* routine;
  int occurrence;          // which entry into the routine, from 0
  std::uint16_t position;  // the position that ends it
  std::uint64_t slack;     // ticks the next routine may start after it shows
  const char* next;        // the routine that follows, or "end"
};

// A frame of a scene paced by the frame periods waits up to two ticks for
// one and up to two retraces; the retrace-paced phases and passes end
// within a tick; the morph object's frames come every second tick.
constexpr SceneEnd kSceneEnds[] = {
    {"RunOpeningTunnel", 0, 0x003F, 5, "RunEmbossLight"},
    {"RunEmbossLight", 0, 0x0630, 5, "TitlePhase"},
    {"TitlePhase", 0, 0x0634, 1, "TitlePhase"},
    {"TitlePhase", 1, 0x0638, 1, "TitlePhase"},
    {"TitlePhase", 2, 0x063C, 1, "RunLightTunnel"},
    {"RunLightTunnel", 0, 0x0A3F, 5, "RunCreditsMorph"},
    {"RunCreditsMorph", 0, 0x0C40, 1, "RunMorphObject"},
    {"RunMorphObject", 0, 0x123F, 3, "RunLightTunnel"},
    {"RunLightTunnel", 1, 0x163F, 5, "RunLightTunnel"},
    {"RunLightTunnel", 2, 0x1A3F, 5, "GreyPhase"},
    {"GreyPhase", 0, 0x1C3F, 1, "RunGreetingsDissolve"},
    {"RunGreetingsDissolve", 0, 0x243F, 1, "end"},
};

class WholeShow : public ::testing::Test {
 protected:
  void SetUp() override {
    const quality::ShowRun run = quality::RunHeadless(host_tests::kProgram, {}, folder_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const TraceLine& e : host_tests::TraceLines(run.trace)) {
      if (e.kind != "frame") events_.push_back(e);
    }
  }

  std::optional<std::size_t> Enter(const std::string& routine, int occurrence) const {
    for (std::size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].kind == "enter" && events_[i].value == routine && occurrence-- == 0) return i;
    }
    return std::nullopt;
  }

  host_tests::ScratchFolder folder_;
  std::vector<TraceLine> events_;
};

TEST_F(WholeShow, EveryScenePhaseEndsOnItsPosition) {
  for (const SceneEnd& scene : kSceneEnds) {
    const std::string name = std::string(scene.routine) + " #" + std::to_string(scene.occurrence);
    const auto entered = Enter(scene.routine, scene.occurrence);
    ASSERT_TRUE(entered.has_value()) << name << " never entered";
    std::optional<std::uint64_t> reached;
    for (std::size_t i = *entered + 1; i < events_.size(); ++i) {
      const TraceLine& e = events_[i];
      if (!reached && e.kind == "pos") {
        const auto value = static_cast<std::uint16_t>(std::stoul(e.value, nullptr, 16));
        if (value >= scene.position && value != kBeforeFirstRow) reached = e.tick;
      }
      if (e.kind == "enter" || e.kind == "end") {
        ASSERT_TRUE(reached.has_value()) << name << " ended at tick " << e.tick << " before its position";
        EXPECT_GE(e.tick, *reached) << name;
        EXPECT_LE(e.tick, *reached + scene.slack) << name << " gave way to " << e.value;
        EXPECT_EQ(e.kind == "end" ? "end" : e.value, scene.next) << name;
        break;
      }
    }
  }
  const auto opening = Enter("RunOpeningTunnel", 0);
  ASSERT_TRUE(opening.has_value());
  EXPECT_LE(events_[*opening].tick, 6u) << "starts before the first row";
  EXPECT_EQ(events_.back().kind, "end");
  EXPECT_EQ(events_.back().value, "0");
}

}  // namespace
