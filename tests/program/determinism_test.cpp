// Two headless runs write the same bytes: the trace (every frame's CRC with
// it), the WAV file of the whole show and the PNG frames of a stretch of the
// morph object. With CORVAXIL_COMPARE_WITH naming another build's program
// (a Debug build, say), its run must write the same bytes too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "show_runs.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kOutputs = {"--wav",         "sound.wav", "--frames-from", "3000",
                                           "--frames-to",   "3040",      "--frames",      "frames"};

// Every file a run wrote but its standard error, by name.
std::map<std::string, std::string> Written(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename() != "stderr.txt")
      files[fs::relative(entry.path(), folder)] = host_tests::ReadFile(entry.path());
  }
  return files;
}

TEST(Determinism, RunsWriteTheSameBytes) {
  std::vector<std::string> programs = {host_tests::kProgram, host_tests::kProgram};
  if (const char* other = std::getenv("CORVAXIL_COMPARE_WITH")) programs.push_back(other);
  const host_tests::ScratchFolder scratch;
  const fs::path top = scratch.path();
  std::vector<quality::ShowRun> runs(programs.size());
  quality::ForEachInParallel(programs.size(), [&](std::size_t i) {
    const fs::path folder = top / std::to_string(i);
    fs::create_directories(folder / "frames");
    std::vector<std::string> outputs = kOutputs;
    for (auto& arg : outputs) {
      if (arg == "sound.wav" || arg == "frames") arg = folder / arg;
    }
    runs[i] = quality::RunHeadless(programs[i], outputs, folder);
  });

  const auto first = Written(top / "0");
  // stdout, the trace, the WAV and the 57 retraces of the 41 ticks
  EXPECT_EQ(first.size(), 3u + 57u);
  ASSERT_GT(first.at("sound.wav").size(), 25'000'000u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(programs[i] + " run " + std::to_string(i));
    EXPECT_EQ(runs[i].status, 0) << runs[i].err;
    const auto files = Written(top / std::to_string(i));
    ASSERT_EQ(files.size(), first.size());
    for (const auto& [name, bytes] : first) EXPECT_TRUE(files.at(name) == bytes) << name << " differs";
  }
}

}  // namespace
