// A fresh headless run of the program against the golden show: every
// position, scene and phase at its tick, every stretch of frames and the
// whole WAV as committed in tests/program/golden.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "golden_show.h"
#include "show_runs.h"

namespace {

namespace fs = std::filesystem;

std::string Committed(const std::string& file) {
  std::ifstream in(quality::kGoldenFolder + "/" + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GoldenShow, FreshRunsMatchTheCommittedReference) {
  const auto& runs = quality::kGoldenRuns;
  const fs::path top = fs::temp_directory_path() / ("corvaxil-golden-test-" + std::to_string(getpid()));
  std::vector<quality::GoldenText> made(runs.size());
  quality::ForEachInParallel(runs.size(), [&](std::size_t i) {
    const fs::path folder = top / std::to_string(i);
    fs::create_directories(folder);
    made[i] = quality::MakeGolden(quality::kProgram, runs[i], folder);
  });
  fs::remove_all(top);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string expected = Committed(runs[i].file);
    ASSERT_FALSE(expected.empty()) << "tests/program/golden/" << runs[i].file << " is missing";
    ASSERT_TRUE(made[i].ok) << runs[i].file << ": " << made[i].text;
    EXPECT_TRUE(made[i].text == expected)
        << runs[i].file << " differs (- committed, + this run); if the pictures or the song changed on purpose, "
        << "run `ninja -C build golden` and commit the result:\n"
        << quality::GoldenDifference(expected, made[i].text);
  }
}

}  // namespace
