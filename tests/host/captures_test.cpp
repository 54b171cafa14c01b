// The headless captures: the frame range on a scripted show and what the
// frames show, and the outputs refused before it starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "gfx/planes.h"
#include "host/headless/captures.h"
#include "host/board/options.h"
#include "music/clock.h"
#include "output/recorder.h"
#include "picture/dac_levels.h"
#include "support/png_reader.h"
#include "support/scratch.h"
#include "support/show_harness.h"

namespace {

using host_tests::ScratchFolder;

// The title phase on a scripted tick, with frames taken between two ticks;
// each decodes to the screen's RGB as it was shown.
TEST(Captures, FramesAreTakenBetweenTheTicksAskedNamedByRetraceAndShowTheScreen) {
  ScratchFolder folder;
  host::Options options;
  options.headless = true;
  options.frames_dir = folder.path();
  options.frames_from = 10;
  options.frames_to = 20;
  testing_support::ShowHarness harness;
  host::Captures captures(options);
  ASSERT_FALSE(captures.refusal());
  std::map<std::uint64_t, std::vector<std::uint8_t>> shown;
  harness.board().on_frame = [&](const pc::Retrace& r) {
    shown[r.index] = picture::ScreenToRgb(r.frame, r.dac);
    captures.OnFrame(r);
  };
  gfx::SetVideoMode(0x13);
  harness.InstallTick([](std::uint64_t tick) {
    if (tick == 30) music::MusicPosition = 0x0634;
  });
  app::TitlePhase("", 0, 0, 0x0634, false);
  ASSERT_TRUE(captures.Finish());
  const auto names = folder.Names();
  // Eleven ticks of 20 ms hold 15 or 16 retraces of 14.27 ms.
  ASSERT_GE(names.size(), 15u);
  ASSERT_LE(names.size(), 16u);
  const int first = std::stoi(names.front());
  EXPECT_GE(first, 12);  // tick 10 falls 200 ms after the clock starts
  EXPECT_LE(first, 15);
  for (std::size_t i = 0; i < names.size(); ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%06zu.png", static_cast<std::size_t>(first) + i);
    EXPECT_EQ(names[i], expected);
    EXPECT_TRUE(host_tests::ReadPngAsRgb(host_tests::ReadFile(folder / names[i])).rgb == shown.at(first + i))
        << names[i];
  }
}

TEST(Captures, UnwritableOutputsAreRefusedBeforeTheShow) {
  ScratchFolder folder;
  struct Case {
    std::string frames, wav, record;
  };
  const Case cases[] = {
      {folder / "missing", "", ""},
      {"", folder / "missing/a.wav", ""},
      {"", "", folder / "missing/a.mkv"},
  };
  for (const Case& c : cases) {
    // Without ffmpeg (under Wine) --record is refused for that first.
    if (!c.record.empty() && !output::FindFfmpeg()) continue;
    host::Options options;
    options.headless = true;
    options.frames_dir = c.frames;
    options.wav_path = c.wav;
    options.record_path = c.record;
    const host::Captures captures(options);
    ASSERT_TRUE(captures.refusal()) << c.frames << c.wav << c.record;
    EXPECT_EQ(captures.refusal()->status, 2);
  }
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
