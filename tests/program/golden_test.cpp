// A fresh headless run of the program against the golden show: every
// position, scene and phase at its tick, every stretch of frames and the
// whole WAV as committed in tests/program/golden.
#include <gtest/gtest.h>

#include <filesystem>

#include "golden_show.h"
#include "show_runs.h"
#include "support/process.h"

namespace {

TEST(GoldenShow, FreshRunsMatchTheCommittedReference) {
  const auto& runs = quality::kGoldenRuns;
  std::vector<quality::GoldenText> made(runs.size());
  {
    const host_tests::ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    quality::ForEachInParallel(runs.size(), [&](std::size_t i) {
      const std::string folder = scratch / std::to_string(i);
      std::filesystem::create_directories(folder);
      made[i] = quality::MakeGolden(host_tests::kProgram, runs[i], folder);
    });
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string expected = host_tests::ReadFile(quality::kGoldenFolder + "/" + runs[i].file);
    ASSERT_FALSE(expected.empty()) << "tests/program/golden/" << runs[i].file << " is missing";
    ASSERT_TRUE(made[i].ok) << runs[i].file << ": " << made[i].text;
    EXPECT_TRUE(made[i].text == expected)
        << runs[i].file << " differs (- committed, + this run); if the pictures or the song changed on purpose, "
        << "run `ninja -C build golden` and commit the result:\n"
        << quality::GoldenDifference(expected, made[i].text);
  }
}

}  // namespace
