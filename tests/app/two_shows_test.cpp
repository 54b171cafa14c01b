// Two whole shows in one process, the real player on the virtual clock: the
// show's reset puts every scene's and the player's state back, so the second
// show's frames, positions and sound are the first's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <sstream>

#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

std::uint32_t Crc(std::uint32_t crc, std::span<const std::byte> bytes) {
  return static_cast<std::uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// As the trace's frame lines have it: the frame buffer, then the DAC.
std::uint32_t ScreenCrc(const pc::Retrace& retrace) {
  return Crc(Crc(0, std::as_bytes(std::span(retrace.frame))), std::as_bytes(std::span(retrace.dac)));
}

struct WholeShow {
  int status = -1;
  std::vector<std::string> events;  // every checkpoint and retrace, with its tick
  std::uint32_t sound_crc = 0;
};

WholeShow PlayWholeShow() {
  ShowHarness show;
  WholeShow run;
  show.board().keys = {'1'};
  show.board().on_checkpoint = [&](std::string_view name) {
    std::ostringstream event;
    event << show.machine().ticks() << " enter " << name << " at " << std::hex << music::MusicPosition.load();
    run.events.push_back(event.str());
  };
  show.board().on_frame = [&](const pc::Retrace& retrace) {
    std::ostringstream event;
    event << retrace.tick << " frame " << retrace.index << ' ' << std::hex
          << ScreenCrc(retrace);
    run.events.push_back(event.str());
  };
  show.board().on_sound = [&](std::span<const std::int16_t> samples) {
    run.sound_crc = Crc(run.sound_crc, std::as_bytes(samples));
  };
  run.status = ShowHarness::ExitStatusOf([] { app::RunShow(); });
  return run;
}

TEST(TwoShows, TheSecondShowInAProcessPlaysTheFirstAgain) {
  const WholeShow first = PlayWholeShow();
  const WholeShow second = PlayWholeShow();
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  ASSERT_GT(first.events.size(), 9000u);
  const auto [a, b] = std::mismatch(first.events.begin(), first.events.end(), second.events.begin(),
                                    second.events.end());
  EXPECT_TRUE(a == first.events.end() && b == second.events.end())
      << "first difference: " << (a == first.events.end() ? "(ended)" : *a) << " in the first show, "
      << (b == second.events.end() ? "(ended)" : *b) << " in the second";
  EXPECT_EQ(first.sound_crc, second.sound_crc);
}

}  // namespace
